/*
 * Checks the script that hands test settings from the environment to the page, using a map in
 * place of the real environment; without MARLUNE_TESTING no tests are built.
 */
#include "shell/test_deployment.h"

#ifdef MARLUNE_TESTING

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace marlune::shell {
namespace {

EnvLookup env(std::map<std::string, std::string> values) {
  // The closure owns the map, so a returned pointer is valid only while that closure lives;
  // nullptr means unset, unlike an empty value.
  return [values = std::move(values)](const char* name) -> const char* {
    auto it = values.find(name);
    return it == values.end() ? nullptr : it->second.c_str();
  };
}

TEST(TestDeployment, NothingSetGivesNoScript) {
  EXPECT_EQ(test_deployment_script(env({})), "");
  EXPECT_EQ(test_deployment_script(env({{"MARLUNE_TEST_WEB_FONT_SERVICE_URL", ""}})), "");
}

TEST(TestDeployment, HandsTheFontServiceToThePage) {
  EXPECT_EQ(test_deployment_script(env({{"MARLUNE_TEST_WEB_FONT_SERVICE_URL", "http://127.0.0.1:4100"}})),
            "(function () { var t = window.__marlune = window.__marlune || {}; t.deployment = "
            "{\"webFontServiceUrl\":\"http://127.0.0.1:4100\"}; })();\n");
}

TEST(TestDeployment, AValueCannotBreakOutOfTheScript) {
  const std::string script =
      test_deployment_script(env({{"MARLUNE_TEST_WEB_FONT_SERVICE_URL", "x\"; alert(1); </script>\n\xff"}}));
  EXPECT_NE(script.find(R"("x\"; alert(1); </script>\n\ufffd")"), std::string::npos) << script;
}

}  // namespace
}  // namespace marlune::shell

#endif
