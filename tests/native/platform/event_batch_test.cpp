#include "platform/event_batch.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The events a page has been handed, in order, and how many scripts it has on its way.
struct FedPage {
  explicit FedPage(EventFeed::Page p) : page(p) {}
  EventFeed::Page page;
  std::vector<std::string> calls;
  int running = 0;
};

// Hands out what the feed gives, checking that no page ever has two scripts on its way.
void hand_out(EventFeed& feed, std::vector<FedPage*> pages) {
  for (const auto& handout : feed.next()) {
    auto it = std::find_if(pages.begin(), pages.end(), [&](FedPage* p) { return p->page == handout.page; });
    ASSERT_NE(it, pages.end());
    EXPECT_EQ((*it)->running, 0) << "a second script on its way to page " << handout.page;
    ++(*it)->running;
    for (auto& call : calls_in(*handout.script)) (*it)->calls.push_back(call);
  }
}

void run(EventFeed& feed, FedPage& page) {
  if (page.running == 0) return;
  page.running = 0;
  feed.ran(page.page);
}

std::vector<std::string> call_texts(int from, int to) {
  std::vector<std::string> out;
  for (int i = from; i < to; ++i) out.push_back(call_text(i));
  return out;
}

TEST(EventFeed, HandsEachPageItsNextScriptOnceItRanTheLast) {
  EventBatch batch(100);
  EventFeed feed(batch);
  FedPage quick{feed.add_page()}, slow{feed.add_page()};
  for (int i = 0; i < 1000; ++i) batch.add("wyr://fs-change", change(i));
  hand_out(feed, {&quick, &slow});
  EXPECT_EQ(quick.calls, call_texts(0, 100));
  EXPECT_EQ(slow.calls, call_texts(0, 100));
  // Nothing more while both still run theirs.
  hand_out(feed, {&quick, &slow});
  EXPECT_EQ(quick.calls.size(), 100u);
  // The quick page runs all of the burst while the slow one runs its first script.
  for (int round = 0; round < 20; ++round) {
    run(feed, quick);
    hand_out(feed, {&quick, &slow});
  }
  EXPECT_EQ(quick.calls, call_texts(0, 1000));
  EXPECT_EQ(slow.calls, call_texts(0, 100));
  EXPECT_EQ(feed.held(), 9u);  // kept for the slow page alone
  // A page that comes now gets the events from now on.
  FedPage late{feed.add_page()};
  batch.add("wyr://fs-change", change(1000));
  run(feed, quick);
  hand_out(feed, {&quick, &slow, &late});
  EXPECT_EQ(late.calls, call_texts(1000, 1001));
  EXPECT_EQ(quick.calls, call_texts(0, 1001));
  for (int round = 0; round < 20; ++round) {
    run(feed, slow);
    hand_out(feed, {&quick, &slow, &late});
  }
  EXPECT_EQ(slow.calls, call_texts(0, 1001));
  run(feed, quick);
  run(feed, slow);
  run(feed, late);
  hand_out(feed, {&quick, &slow, &late});
  EXPECT_EQ(feed.held(), 0u);
}

TEST(EventFeed, APageGoneHoldsUpNoOther) {
  EventBatch batch(10);
  EventFeed feed(batch);
  FedPage stays{feed.add_page()}, goes{feed.add_page()};
  for (int i = 0; i < 30; ++i) batch.add("wyr://fs-change", change(i));
  hand_out(feed, {&stays, &goes});
  run(feed, stays);
  hand_out(feed, {&stays, &goes});
  EXPECT_EQ(feed.held(), 1u);
  feed.remove_page(goes.page);  // with its script still on its way
  EXPECT_EQ(feed.held(), 0u);
  run(feed, stays);
  hand_out(feed, {&stays});
  EXPECT_EQ(stays.calls, call_texts(0, 30));
}

TEST(EventFeed, WithoutPagesDropsTheEvents) {
  EventBatch batch(10);
  EventFeed feed(batch);
  EXPECT_TRUE(batch.add("wyr://fs-change", change(0)));
  for (int i = 1; i < 30; ++i) EXPECT_FALSE(batch.add("wyr://fs-change", change(i)));
  EXPECT_TRUE(feed.next().empty());
  EXPECT_EQ(feed.held(), 0u);
  // Nothing waits: the next event asks for a delivery of its own.
  EXPECT_TRUE(batch.add("wyr://fs-change", change(30)));
  FedPage page{feed.add_page()};
  hand_out(feed, {&page});
  EXPECT_EQ(page.calls, call_texts(30, 31));
}

}  // namespace
}  // namespace marlune::platform
