/*
 * Checks the environment variables that replace deployment addresses in builds with
 * MARLUNE_TESTING; without that macro nothing here is compiled. The getters return the set value
 * or the built-in one, and page_overrides_script() passes the set values to the page. The
 * environment belongs to the whole process, so the fixture clears the variables after each test.
 */
#include "context/deployment_overrides.h"

#ifdef MARLUNE_TESTING

#include "context/deployment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace marlune::deployment {
namespace {

// Each test sets only the variables it names and clears them again.
class DeploymentOverrides : public testing::Test {
 protected:
  void TearDown() override {
    for (const char* name : {"MARLUNE_TEST_BACKEND_API_URL", "MARLUNE_TEST_WEB_OFFICE_URL",
                             "MARLUNE_TEST_WEB_FONT_SERVICE_URL"})
      unsetenv(name);
  }
};

TEST_F(DeploymentOverrides, NothingSetGivesTheBuiltInValuesAndNoScript) {
  // A variable that is set but empty counts as not set, so it adds nothing to the script.
  setenv("MARLUNE_TEST_WEB_FONT_SERVICE_URL", "", 1);
  EXPECT_EQ(page_overrides_script(), "");
  EXPECT_EQ(backend_api_url(), std::string(kBackendApiUrl));
  EXPECT_EQ(web_office_url(), std::string(kWebOfficeUrl));
}

TEST_F(DeploymentOverrides, HandsTheSetValuesToThePage) {
  setenv("MARLUNE_TEST_WEB_FONT_SERVICE_URL", "http://127.0.0.1:4100", 1);
  setenv("MARLUNE_TEST_BACKEND_API_URL", "http://127.0.0.1:4200/v1", 1);
  EXPECT_EQ(backend_api_url(), "http://127.0.0.1:4200/v1");
  // Only set values appear, so there is no key for the web office here. A host object the page
  // already has is kept and extended.
  EXPECT_EQ(page_overrides_script(),
            "(function () { var host = window.__MARLUNE__ = window.__MARLUNE__ || {}; host.deployment = "
            "{\"backendApiUrl\":\"http://127.0.0.1:4200/v1\",\"webFontServiceUrl\":\"http://127.0.0.1:4100\"}; })();");
}

TEST_F(DeploymentOverrides, AValueCannotBreakOutOfTheScript) {
  setenv("MARLUNE_TEST_WEB_FONT_SERVICE_URL", "x\"; alert(1); </script>\n\xff", 1);
  const std::string script = page_overrides_script();
  EXPECT_NE(script.find(R"("x\"; alert(1); </script>\n\ufffd")"), std::string::npos) << script;
}

}  // namespace
}  // namespace marlune::deployment

#endif
