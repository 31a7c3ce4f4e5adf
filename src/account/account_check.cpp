/*
 * Asks the backend which account a connection code belongs to and reduces the reply to three text
 * fields. The code is trimmed first, and an empty one fails before a client is made. No answer, an
 * unreadable body and a refused status then each end in an error text, in that order.
 */
#include "account/account_check.h"

namespace marlune::account {

namespace {

// Both texts open a parenthesis that validate_jwt closes after adding the detail.
constexpr const char* kUnreachable = "Couldn't reach Hollinet \u2014 check your connection. (";
constexpr const char* kUnreadable = "Couldn't read the response from Hollinet. (";

// Anything but a string counts as missing: {"name": 7} gives an empty name, not an exception.
std::string member_text(const Json& value, const char* key) {
  if (!value.is_object()) return {};
  auto it = value.find(key);
  return it != value.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

CommandResult validate_jwt(const BackendSettings& settings, const std::string& jwt) {
  const std::string token = trim_unicode_space(jwt);
  if (token.empty()) return CommandResult::fail("Connection code is empty.");

  BackendClient client(settings);
  Outcome outcome = client.send(Method::Get, "/account", token);
  if (auto* none = std::get_if<NoAnswer>(&outcome)) return CommandResult::fail(kUnreachable + none->description + ")");

  const auto& answer = std::get<Answer>(outcome);
  // The body is read before the status: a refusal that is not JSON says so.
  Json parsed = answer.complete ? parse_bounded_json(answer.body) : Json(Json::value_t::discarded);
  if (parsed.is_discarded()) return CommandResult::fail(std::string(kUnreadable) + "error decoding response body)");
  if (answer.status < 200 || answer.status > 299)
    return CommandResult::fail(refusal_text(answer.status, answer.body, "Code rejected by Hollinet"));

  Json account = Json::object();
  account["email"] = member_text(parsed, "email");
  account["id"] = member_text(parsed, "$id");
  account["name"] = member_text(parsed, "name");
  return CommandResult::ok(std::move(account));
}

}  // namespace marlune::account
