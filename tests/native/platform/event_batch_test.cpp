#include "platform/event_batch.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace marlune::platform {
namespace {

// The emit calls of a script, in order, as "name payload" texts.
std::vector<std::string> calls_in(const std::string& script) {
  std::vector<std::string> out;
  for (std::size_t at = 0; (at = script.find("\ne(", at)) != std::string::npos;) {
    at += 3;
    const std::size_t end = script.find(");\n", at);
    out.push_back(script.substr(at, end - at));
    at = end;
  }
  return out;
}

Json change(int i) { return Json{{"kind", "Create(Any)"}, {"paths", Json::array({"/w/f-" + std::to_string(i)})}}; }
std::string call_text(int i) {
  return R"x("wyr://fs-change",{"kind":"Create(Any)","paths":["/w/f-)x" + std::to_string(i) + R"x("]})x";
}

TEST(EventBatch, OneEventIsOneCallOfTheSamePayload) {
  EventBatch batch;
  EXPECT_TRUE(batch.add("wyr://fs-change", change(1)));
  const auto script = batch.take();
  EXPECT_EQ(calls_in(script.text), std::vector<std::string>{call_text(1)});
  EXPECT_EQ(script.events, 1u);
  EXPECT_FALSE(script.more);
  EXPECT_TRUE(script.text.find("window.__MARLUNE__") != std::string::npos);
}

TEST(EventBatch, AsksForOneTakePerBurst) {
  EventBatch batch;
  EXPECT_TRUE(batch.add("a", 1));
  EXPECT_FALSE(batch.add("b", 2));
  EXPECT_FALSE(batch.add("c", 3));
  EXPECT_EQ(batch.take().events, 3u);
  // Nothing left: the next event needs a take of its own, and an empty take says so.
  EXPECT_TRUE(batch.take().text.empty());
  EXPECT_TRUE(batch.add("d", 4));
  EXPECT_FALSE(batch.add("e", 5));
}

TEST(EventBatch, SplitsABurstIntoBoundedScriptsInOrder) {
  EventBatch batch(100, 1 << 20);
  for (int i = 0; i < 250; ++i) batch.add("wyr://fs-change", change(i));
  std::vector<std::string> seen;
  std::vector<std::size_t> sizes;
  for (;;) {
    const auto script = batch.take();
    sizes.push_back(script.events);
    for (auto& call : calls_in(script.text)) seen.push_back(call);
    if (!script.more) break;
    // More is on its way: a new event joins the queue and asks for nothing.
    EXPECT_FALSE(batch.add("wyr://fs-change", change(1000 + int(sizes.size()))));
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{100, 100, 52}));
  ASSERT_EQ(seen.size(), 252u);
  for (int i = 0; i < 250; ++i) EXPECT_EQ(seen[i], call_text(i));
  EXPECT_EQ(seen[250], call_text(1001));
  EXPECT_EQ(seen[251], call_text(1002));
}

TEST(EventBatch, BoundsAScriptByBytesButAlwaysTakesOne) {
  EventBatch batch(1000, 64);
  const std::string big(200, 'x');
  batch.add("big", big);
  batch.add("small", 1);
  auto first = batch.take();
  EXPECT_EQ(first.events, 1u);
  EXPECT_TRUE(first.more);
  EXPECT_EQ(calls_in(batch.take().text), std::vector<std::string>{R"("small",1)"});
}

TEST(EventBatch, KeepsEveryEventOfManySenders) {
  EventBatch batch(64);
  constexpr int kSenders = 4, kEach = 500;
  std::vector<std::thread> senders;
  for (int t = 0; t < kSenders; ++t)
    senders.emplace_back([&batch, t] {
      for (int i = 0; i < kEach; ++i) batch.add("e", t * kEach + i);
    });
  for (auto& sender : senders) sender.join();
  std::size_t total = 0;
  for (auto script = batch.take(); script.events; script = batch.take()) total += script.events;
  EXPECT_EQ(total, std::size_t(kSenders * kEach));
}

}  // namespace
}  // namespace marlune::platform
