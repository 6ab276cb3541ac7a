/*
 * Serves the live statistics page and builds the JSON that its script draws from. The page is one
 * constant text whose script asks for /live, hands the parsed document to `show`, and sets the
 * timer for its next request only once the last one has ended, so that requests never overlap.
 * `LiveDocument` writes the very keys that `show` reads, so the two change together. A key missing
 * where a list or an object is expected makes `show` throw, and the page then reports that the
 * service does not answer, although it did.
 */
#include "server/LivePage.h"

#include <nlohmann/json.hpp>

namespace server {

namespace {

// Every text that came from a record reaches the page as textContent, never
// as markup. No "//" comments in the script: the page's test reads every
// "//" as a reference to elsewhere.
constexpr std::string_view kPage = R"html(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>nearmiss analytics, live</title>
<link rel="icon" href="data:,">
<style>
:root { color-scheme: light dark; --ink: #1d232a; --muted: #5b6670; --line: #d8dee4;
  --bar: #2f7bd8; --bad: #c2410c; --card: #f4f6f8; }
@media (prefers-color-scheme: dark) {
  :root { --ink: #e6edf3; --muted: #9aa7b3; --line: #30363d; --bar: #4f9bf0; --bad: #f0883e;
    --card: #161b22; }
}
* { box-sizing: border-box; }
body { font: 14px/1.45 system-ui, sans-serif; color: var(--ink); margin: 24px auto;
  max-width: 1000px; padding: 0 16px; }
header { display: flex; align-items: baseline; justify-content: space-between; gap: 16px; }
h1 { font-size: 20px; margin: 0 0 12px; }
h2 { font-size: 14px; color: var(--muted); font-weight: 600; margin: 0 0 8px; }
#status { color: var(--muted); margin: 0; }
#status.bad { color: var(--bad); }
.figures { display: grid; grid-template-columns: repeat(4, 1fr); gap: 12px; margin-bottom: 16px; }
.figures div { background: var(--card); border-radius: 8px; padding: 10px 14px; }
.figures span { display: block; }
.label { color: var(--muted); font-size: 12px; }
.figure { font-size: 26px; font-variant-numeric: tabular-nums; }
section { margin-bottom: 20px; }
svg { display: block; width: 100%; height: auto; background: var(--card); border-radius: 8px; }
svg rect { fill: var(--bar); }
svg text { fill: var(--muted); font-size: 11px; }
svg line { stroke: var(--line); }
.tables { display: grid; grid-template-columns: 2fr 1fr 1fr; gap: 16px; align-items: start; }
table { border-collapse: collapse; width: 100%; }
th, td { text-align: left; padding: 3px 6px; border-bottom: 1px solid var(--line); }
th { color: var(--muted); font-weight: 600; font-size: 12px; }
td.name { overflow-wrap: anywhere; }
td.n { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
td.share { width: 30%; }
td.share span { display: block; height: 8px; background: var(--bar); border-radius: 2px; }
td.none { color: var(--muted); }
@media (max-width: 720px) {
  .figures, .tables { grid-template-columns: 1fr 1fr; }
}
</style>
</head>
<body>
<header><h1>nearmiss analytics, live</h1><p id="status" role="status">connecting</p></header>
<section class="figures">
<div><span class="label">accepted</span><span id="accepted" class="figure">-</span></div>
<div><span class="label">duplicates</span><span id="duplicates" class="figure">-</span></div>
<div><span class="label">rejected</span><span id="rejected" class="figure">-</span></div>
<div><span class="label">accepted in the last minute</span><span id="minute" class="figure">-</span></div>
</section>
<section>
<h2>Accepted per second, the last two minutes</h2>
<svg id="chart" viewBox="0 0 720 160" role="img" aria-label="accepted per second"></svg>
</section>
<section class="tables">
<div><h2>By event type</h2><table id="types"><thead><tr><th>type</th><th>records</th><th></th></tr></thead><tbody></tbody></table></div>
<div><h2>By level</h2><table id="levels"><thead><tr><th>level</th><th>records</th><th></th></tr></thead><tbody></tbody></table></div>
<div><h2>Rejections by reason</h2><table id="rejections"><thead><tr><th>reason</th><th>requests</th><th></th></tr></thead><tbody></tbody></table></div>
</section>
<script>
"use strict";
(function () {
  const svgNs = "http://www.w3.org/2000/svg";
  const byId = (id) => document.getElementById(id);
  const shown = (n) => Number(n).toLocaleString("en-US");

  function status(text, bad) {
    byId("status").textContent = text;
    byId("status").className = bad ? "bad" : "";
  }

  function fill(id, rows) {
    const body = document.createElement("tbody");
    const most = Math.max(1, ...rows.map((row) => row[1]));
    for (const [name, count] of rows) {
      const row = body.insertRow();
      const label = row.insertCell();
      label.className = "name";
      label.textContent = String(name);
      const figure = row.insertCell();
      figure.className = "n";
      figure.textContent = shown(count);
      const share = row.insertCell();
      share.className = "share";
      const bar = share.appendChild(document.createElement("span"));
      bar.style.width = (100 * count / most).toFixed(1) + "%";
    }
    if (rows.length === 0) {
      const none = body.insertRow().insertCell();
      none.colSpan = 3;
      none.className = "none";
      none.textContent = "none yet";
    }
    byId(id).tBodies[0].replaceWith(body);
  }

  function add(svg, name, attributes, text) {
    const element = document.createElementNS(svgNs, name);
    for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
    if (text !== undefined) element.textContent = text;
    svg.appendChild(element);
  }

  function draw(series) {
    const svg = byId("chart");
    const width = 720, height = 160, top = 18, bottom = 18;
    const most = Math.max(1, ...series);
    const step = width / Math.max(1, series.length);
    svg.replaceChildren();
    add(svg, "line", {x1: 0, x2: width, y1: top, y2: top});
    add(svg, "line", {x1: 0, x2: width, y1: height - bottom, y2: height - bottom});
    series.forEach((count, i) => {
      if (count <= 0) return;
      const tall = Math.max(1, (height - top - bottom) * count / most);
      add(svg, "rect", {x: (i * step + 0.5).toFixed(1), y: (height - bottom - tall).toFixed(1),
        width: Math.max(1, step - 1).toFixed(1), height: tall.toFixed(1)});
    });
    add(svg, "text", {x: 4, y: top - 5}, shown(most) + " a second");
    add(svg, "text", {x: 4, y: height - 5}, series.length + " s ago");
    add(svg, "text", {x: width - 4, y: height - 5, "text-anchor": "end"}, "now");
  }

  function show(live) {
    byId("accepted").textContent = shown(live.accepted);
    byId("duplicates").textContent = shown(live.duplicates);
    byId("rejected").textContent = shown(live.rejected);
    byId("minute").textContent = shown(live.per_second.slice(-60).reduce((a, b) => a + b, 0));
    draw(live.per_second);
    fill("types", Object.entries(live.types).sort((a, b) => b[1] - a[1] || (a[0] < b[0] ? -1 : 1)));
    fill("levels", live.levels);
    fill("rejections", Object.entries(live.rejections).sort((a, b) => b[1] - a[1]));
  }

  async function poll() {
    const token = new URLSearchParams(location.hash.slice(1)).get("token");
    let next = 1000;
    try {
      const answer = await fetch("/live", {
        cache: "no-store", headers: token ? {Authorization: "Bearer " + token} : {}});
      if (answer.status === 401) {
        status("the figures need the service's token: open this page as /#token=TOKEN", true);
        /* Each refusal is logged by the service: ask again once the token changes. */
        window.addEventListener("hashchange", poll, {once: true});
        return;
      }
      if (answer.ok) {
        show(await answer.json());
        status("updated " + new Date().toLocaleTimeString("en-GB"), false);
      } else {
        status("the service answered " + answer.status, true);
        next = 5000;
      }
    } catch (error) {
      status("the service does not answer", true);
      next = 5000;
    }
    setTimeout(poll, next);
  }

  poll();
})();
</script>
</body>
</html>
)html";

}  // namespace

// The view is of a constant that lasts as long as the program, so it may be kept without a copy.
// The script waits 1000 ms after a good answer and 5000 ms after a failed one; a 401 sets no
// timer, and only a change of the fragment starts it again. The chart scales to its largest count:
// of 160 units of height 124 are left for bars, so 5 with a largest of 10 is 62 tall, and 120
// seconds across 720 units get 6 each.
std::string_view LivePage() { return kPage; }

// The policy starts from nothing and allows just what the page uses: its inline script and style,
// the "data:," icon, and the script's fetch of /live from its own origin. A page that gains an
// outside font, image or script needs its source added here, or the browser blocks it. `base-uri`,
// `form-action` and `frame-ancestors` are spelled out because `default-src` does not cover them.
// "no-cache" lets a browser keep the page but makes it ask again before using it.
const std::vector<std::pair<std::string, std::string>>& LivePageHeaders() {
    // Built on the first call, which the language makes safe when several threads arrive at once,
    // and never changed after, so that the returned reference stays good for later readers.
    static const std::vector<std::pair<std::string, std::string>> headers = {
        {"Content-Security-Policy",
         "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
         "img-src data:; connect-src 'self'; base-uri 'none'; form-action 'none'; "
         "frame-ancestors 'none'"},
        {"X-Content-Type-Options", "nosniff"},
        {"Referrer-Policy", "no-referrer"},
        {"Cache-Control", "no-cache"}};
    return headers;
}

// The last entry of `perSecond` must be the count of `second`: with {0, 2, 1} and 100 the page
// draws seconds 98, 99 and 100. The script adds up the last 60 entries for its minute figure, or
// all of them when there are fewer, and labels the chart's left edge with their number, while the
// heading always says two minutes, which takes 120 entries to be true. Names must be valid UTF-8,
// since `dump` throws on others.
std::string LiveDocument(const StoreCounts& counts, const std::vector<std::int64_t>& perSecond,
                         std::int64_t second) {
    using nlohmann::json;
    // Made an array at once, because a default json is null: with no levels the page must get [],
    // which it shows as "none yet", while null would make its `fill` throw.
    json levels = json::array();
    // The page sorts types and rejections itself but takes the levels as they come, so the order
    // of this loop is the order of the rows.
    for (const auto& [level, count] : counts.byLevel) levels.push_back(json::array({level, count}));
    // Summed from the reasons, so that the figure at the top agrees with the table below it:
    // reasons counted 3 and 4 times give 7, and no reasons give 0.
    std::int64_t rejected = 0;
    for (const auto& [reason, count] : counts.rejections) rejected += count;
    // Every element of the outer list is a pair that begins with a string, which is what makes the
    // library build an object; one element of another shape would turn the whole document into an
    // array.
    return json{{"accepted", counts.accepted}, {"duplicates", counts.duplicates},
                {"rejected", rejected},        {"second", second},
                {"per_second", perSecond},     {"types", counts.byType},
                {"levels", std::move(levels)}, {"rejections", counts.rejections}}
        .dump();
}

}  // namespace server
