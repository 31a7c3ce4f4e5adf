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
  // A request's text is given as pieces one after another (a document's blocks, escaped
  // once, kept from save to save), so a large one is never made into one string here: each
  // part is put together as it goes, up to PART units, never cut between the halves of a
  // pair.
  function sendInParts(pieces, length) {
    var transfer = ++transfers;
    // The parts' sizes first (the bridge is told their number with the first), then each
    // part's text as it is sent.
    var sizes = [];
    for (var index = 0, at = 0, left = length; left > 0;) {
      var size = 0;
      while (left > 0 && size < PART) {
        var piece = pieces[index];
        var n = Math.min(PART - size, piece.length - at);
        var cut = false;
        if (n > 0 && size + n === PART && n < left) {
          var unit = piece.charCodeAt(at + n - 1);
          cut = unit >= 0xd800 && unit <= 0xdbff;
          if (cut) n--;
        }
        size += n;
        at += n;
        left -= n;
        if (cut) break;
        if (at === piece.length) {
          index++;
          at = 0;
        }
      }
      sizes.push(size);
    }
    var from = 0;
    var offset = 0;
    function take(size) {
      var text = '';
      while (size > 0) {
        var piece = pieces[from];
        var n = Math.min(size, piece.length - offset);
        text += piece.slice(offset, offset + n);
        offset += n;
        size -= n;
        if (offset === piece.length) {
          from++;
          offset = 0;
        }
      }
      return text;
    }
    var part = 0;
    function next(text) {
      // Every part but the last is answered with nothing; an answer ends the run.
      if (text) return answer(text);
      if (part >= sizes.length) throw 'invalid command answer';
      var message = { key: key, body: take(sizes[part]), transfer: transfer, part: part, parts: sizes.length };
      part++;
      return send(message).then(next);
    }
    return next('');
  }
  function request(pieces) {
    var length = 0;
    for (var i = 0; i < pieces.length; i++) {
      if (typeof pieces[i] !== 'string') return Promise.reject('invalid command request');
      length += pieces[i].length;
    }
    if (send) {
      if (length <= PART) return send({ key: key, body: pieces.join('') }).then(answer);
      return sendInParts(pieces, length);
    }
    return post('/.ipc', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'Marlune-Bridge-Key': key },
      body: pieces.join('')
    }).then(function (response) { return response.json(); }).then(settle);
  }
  host.label = new URLSearchParams(window.location.search).get('label') || '';
  host.invoke = function (cmd, args) {
    return request([JSON.stringify({ cmd: cmd, args: args === undefined ? {} : args })]);
  };
  // The same call with the request's JSON text {cmd, args} made by the caller, in pieces.
  host.invokeText = function (pieces) {
    return Array.isArray(pieces) ? request(pieces.slice()) : Promise.reject('invalid command request');
  };
)js"
#ifdef MARLUNE_TESTING
                                       R"js(  window.__marlune = { invoke: host.invoke, invokeText: host.invokeText, label: host.label };
)js"
#endif
                                       R"js(})();)js";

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
