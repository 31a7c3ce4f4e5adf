#include "account/account_check.h"
#include "stand_in.h"

#include <sys/socket.h>
#include <netinet/in.h>

namespace marlune::account {
namespace {

using marlune::testing::WithStandIn;

class ValidateJwt : public WithStandIn {};

struct CheckCase {
  std::string token;
  std::optional<std::string> value;  // the answer's JSON text, when it succeeds
  std::string error;
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.token); }
class ValidateJwtAnswers : public ValidateJwt, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(ValidateJwtAnswers, AsTheBackendSays) {
  const auto& c = GetParam();
  const CommandResult result = validate_jwt(backend_->settings(), c.token);
  if (c.value) {
    ASSERT_TRUE(result.is_ok()) << result.error();
    EXPECT_EQ(result.value().dump(), *c.value);
  } else {
    ASSERT_FALSE(result.is_ok());
    EXPECT_EQ(result.error(), c.error);
  }
}

const std::string kAda = R"({"email":"ada@example.com","id":"u-1001","name":"Ada Lovelace"})";

INSTANTIATE_TEST_SUITE_P(
    Cases, ValidateJwtAnswers,
    ::testing::Values(
        CheckCase{"good-token", kAda, ""},
        CheckCase{" \t good-token\n\u3000", kAda, ""},  // trimmed of all Unicode white space
        CheckCase{"no-name-token", R"({"email":"bo@example.com","id":"u-1002","name":""})", ""},
        CheckCase{"refused-token", std::nullopt, "401 \u2014 Invalid token"},
        CheckCase{"bare-refusal", std::nullopt, "401 \u2014 Code rejected by Hollinet"},
        CheckCase{"html-token", std::nullopt, "Couldn't read the response from Hollinet. (error decoding response body)"},
        CheckCase{"redirect-home", kAda, ""},
        // An answer past the bound is not read on, however it would end.
        CheckCase{"huge-token", std::nullopt, "Couldn't read the response from Hollinet. (error decoding response body)"},
        CheckCase{"endless-token", std::nullopt,
                  "Couldn't read the response from Hollinet. (error decoding response body)"},
        CheckCase{"", std::nullopt, "Connection code is empty."},
        CheckCase{" \r\n\t\u00a0", std::nullopt, "Connection code is empty."},
        CheckCase{"good\ntoken", std::nullopt, "Couldn't reach Hollinet \u2014 check your connection. (builder error)"},
        CheckCase{"good\rX-Other: 1", std::nullopt,
                  "Couldn't reach Hollinet \u2014 check your connection. (builder error)"}));

TEST_F(ValidateJwt, SendsTheTwoHeadersInOrderAndNothingElseOfItsOwn) {
  ASSERT_TRUE(validate_jwt(backend_->settings(), "good-token\n").is_ok());
  const auto requests = backend_->requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["method"], "GET");
  EXPECT_EQ(requests[0]["path"], "/v1/account");
  std::vector<std::string> names;
  for (const auto& h : requests[0]["headers"]) names.push_back(h[0]);
  EXPECT_EQ(names, (std::vector<std::string>{"Host", "Accept", "X-Appwrite-Project", "X-Appwrite-JWT"}));
  EXPECT_EQ(requests[0]["headers"][1][1], "*/*");
  EXPECT_EQ(requests[0]["headers"][3][1], "good-token");
}

TEST_F(ValidateJwt, ARefusedTokenIsNeverSent) {
  validate_jwt(backend_->settings(), "good\ntoken");
  validate_jwt(backend_->settings(), "   ");
  EXPECT_TRUE(backend_->requests().empty());
}

TEST_F(ValidateJwt, ARedirectToAnotherOriginIsNotFollowed) {
  const CommandResult result = validate_jwt(backend_->settings(), "redirect-away");
  ASSERT_FALSE(result.is_ok());
  EXPECT_EQ(result.error(), "Couldn't reach Hollinet \u2014 check your connection. (error following redirect to another "
                            "origin for url (" + backend_->url + "/account))");
  EXPECT_TRUE(backend_->strays().empty()) << "the token left the backend";
  EXPECT_EQ(result.error().find("redirect-away"), std::string::npos);
}

TEST_F(ValidateJwt, AnUnreachableBackendIsNoAnswer) {
  // A port that was just free: nothing listens there.
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(s);
  auto settings = backend_->settings();
  settings.api_url = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/v1";
  const CommandResult result = validate_jwt(settings, "good-token");
  ASSERT_FALSE(result.is_ok());
  EXPECT_EQ(result.error(), "Couldn't reach Hollinet \u2014 check your connection. (error sending request for url (" +
                                settings.api_url + "/account))");
}

TEST_F(ValidateJwt, PlainHttpIsRefusedUnlessAllowed) {
  auto settings = backend_->settings();
  settings.allow_http = false;
  const CommandResult result = validate_jwt(settings, "good-token");
  ASSERT_FALSE(result.is_ok());
  EXPECT_EQ(result.error(), "Couldn't reach Hollinet \u2014 check your connection. (error sending request for url (" +
                                settings.api_url + "/account))");
  EXPECT_TRUE(backend_->requests().empty());
}

TEST_F(ValidateJwt, AStalledBackendIsAbandoned) {
  auto settings = backend_->settings();
  settings.low_speed_time = std::chrono::seconds(1);
  EXPECT_EQ(validate_jwt(settings, "stall-token").error(),
            "Couldn't reach Hollinet \u2014 check your connection. (error sending request for url (" + settings.api_url +
                "/account))");
  EXPECT_EQ(validate_jwt(settings, "trickle-token").error(),
            "Couldn't read the response from Hollinet. (error decoding response body)");
}

TEST_F(ValidateJwt, StopsWhenCancelled) {
  std::atomic<bool> cancel{true};
  auto settings = backend_->settings();
  settings.cancel = &cancel;
  EXPECT_FALSE(validate_jwt(settings, "stall-token").is_ok());
}

}  // namespace
}  // namespace marlune::account
