#include "context/page_api_scripts.h"

#include <array>

namespace marlune {

namespace {

// The core: the window's label (read from the page address, since every view of the
// shared web process shares these scripts) and invoke(). A call goes as a script message
// with a reply; a large request goes as a run of messages of up to a million units each,
// one after another, so that the calls of the other windows, which share the script
// thread, get their turn between them; a large answer is fetched over the "/.ipc"
// bridge, which hands it over as a stream. Without the handler, calls go over the "/.ipc"
// bridge. The page's own bridge binding uses this invoke when it is present. The host
// runs these scripts, in the top frame only, inside a function whose `bridgeKey` is the
// key every bridge request must carry: no script of another frame can read it, and the
// handler is taken here, before any page script could replace it.
constexpr std::string_view kCore = R"js((function () {
  var host = window.__MARLUNE__ = window.__MARLUNE__ || {};
  var post = window.fetch.bind(window);
  var parse = JSON.parse;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var handler = handlers && handlers.marlune;
  var send = handler ? handler.postMessage.bind(handler) : null;
  var key = typeof bridgeKey === 'string' ? bridgeKey : '';
  var PART = 1 << 20;
  var transfers = 0;
  function settle(envelope) {
    if (envelope.ok) return envelope.value;
    throw typeof envelope.error === 'string' ? envelope.error : JSON.stringify(envelope.error);
  }
  // A message's answer is the envelope, or the number of a large one to fetch.
  function answer(text) {
    if (text.lastIndexOf('answer:', 0) !== 0) return settle(parse(text));
    return post('/.ipc', {
      method: 'POST',
      headers: { 'Marlune-Bridge-Key': key, 'Marlune-Answer': text.slice(7) }
    }).then(function (response) { return response.json(); }).then(settle);
  }
  function sendInParts(body) {
    var transfer = ++transfers;
    var ends = [];
    for (var at = 0; at < body.length;) {
      var end = Math.min(at + PART, body.length);
      // Each part is converted on its own: never cut between the halves of a pair.
      var unit = body.charCodeAt(end - 1);
      if (end < body.length && unit >= 0xd800 && unit <= 0xdbff) end--;
      ends.push(end);
      at = end;
    }
    var part = 0;
    function next(text) {
      // Every part but the last is answered with nothing; an answer ends the run.
      if (text) return answer(text);
      if (part >= ends.length) throw 'invalid command answer';
      var message = { key: key, body: body.slice(part ? ends[part - 1] : 0, ends[part]), transfer: transfer,
                      part: part, parts: ends.length };
      part++;
      return send(message).then(next);
    }
    return next('');
  }
  host.label = new URLSearchParams(window.location.search).get('label') || '';
  host.invoke = function (cmd, args) {
    var body = JSON.stringify({ cmd: cmd, args: args === undefined ? {} : args });
    if (send) {
      if (body.length <= PART) return send({ key: key, body: body }).then(answer);
      return sendInParts(body);
    }
    return post('/.ipc', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'Marlune-Bridge-Key': key },
      body: body
    }).then(function (response) { return response.json(); }).then(settle);
  };
)js"
#ifdef MARLUNE_TESTING
                                       R"js(  window.__marlune = { invoke: host.invoke, label: host.label };
)js"
#endif
                                       R"js(})();)js";

// alert() shows a message box and returns at once; confirm() answers a promise of
// the user's true or false.
constexpr std::string_view kDialog = R"js((function () {
  var host = window.__MARLUNE__;
  window.alert = function (message) {
    host.invoke('plugin:dialog|message', { message: String(message) }).catch(function () {});
  };
  window.confirm = function (message) {
    return host.invoke('plugin:dialog|message', { message: String(message), buttons: 'OkCancel' })
      .then(function (answer) { return answer === true; }, function () { return false; });
  };
})();)js";

// Links meant for a new window open with the system's default handler.
constexpr std::string_view kOpener = R"js((function () {
  var host = window.__MARLUNE__;
  function install() {
    if (!document.body) return;
    document.body.addEventListener('click', function (event) {
      var element = event.target;
      while (element && !(element instanceof HTMLAnchorElement)) element = element.parentElement;
      if (!element) return;
      var href = element.href;
      if (href && /^(https?:\/\/|mailto:|tel:)/.test(href) && element.target === '_blank') {
        host.invoke('plugin:shell|open', { path: href }).catch(function () {});
        event.preventDefault();
      }
    });
  }
  if (document.readyState === 'complete' || document.readyState === 'interactive') install();
  else window.addEventListener('DOMContentLoaded', install, true);
})();)js";

constexpr std::array<std::string_view, 8> kScripts = {kCore, kDialog, "", "", "", kOpener, "", ""};

}  // namespace

std::span<const std::string_view> page_api_scripts() { return kScripts; }

}  // namespace marlune
