// The deployment settings as this process uses them. A release build answers the
// build-time constants; a test build lets the end-to-end tests point the backend and
// the web office at loopback stand-ins through the environment, and hands the same
// values to the pages.
#pragma once

#include <string>

namespace marlune::deployment {

// `backendApiUrl`, or MARLUNE_TEST_BACKEND_API_URL in a test build when it is set.
std::string backend_api_url();
// `webOfficeUrl`, or MARLUNE_TEST_WEB_OFFICE_URL in a test build when it is set.
std::string web_office_url();

// A page script that sets window.__MARLUNE__.deployment to the overridden values;
// empty in a release build and when nothing is overridden.
std::string page_overrides_script();

}  // namespace marlune::deployment
