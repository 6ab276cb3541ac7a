/*
 * Serves a live statistics view in two parts: a fixed page, with the response headers that go with
 * it, and a JSON document of the current figures. The page's script asks for "/live" with the
 * token from its own address fragment and redraws everything from the JSON it gets, a second after
 * a good answer and five seconds after a failed one; after a 401 it waits until the fragment
 * changes. The two parts share nothing but the JSON's key names, so a key renamed in the document
 * must be renamed in the script too. None of the functions keeps figures between calls: the
 * document is built afresh from the counts passed in.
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
.figures { display: grid; grid-template-columns: repeat(6, 1fr); gap: 12px; margin-bottom: 8px; }
.figures div { background: var(--card); border-radius: 8px; padding: 10px 14px; }
.figures span { display: block; }
.label { color: var(--muted); font-size: 12px; }
.figure { font-size: 26px; font-variant-numeric: tabular-nums; }
section { margin-bottom: 20px; }
svg { display: block; width: 100%; height: auto; background: var(--card); border-radius: 8px; }
svg rect { fill: var(--bar); }
svg text { fill: var(--muted); font-size: 11px; }
svg text.title { fill: var(--ink); }
svg line { stroke: var(--line); }
svg line.axis { stroke: var(--muted); }
.note { color: var(--muted); font-size: 12px; margin: 6px 0 0; }
.tables { display: grid; grid-template-columns: 1fr 1fr; gap: 16px 24px; align-items: start; }
table { border-collapse: collapse; width: 100%; }
th, td { text-align: left; padding: 3px 6px; border-bottom: 1px solid var(--line); }
th { color: var(--muted); font-weight: 600; font-size: 12px; }
td.name { overflow-wrap: anywhere; }
td.n { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
td.share { width: 30%; }
td.share span { display: block; height: 8px; background: var(--bar); border-radius: 2px; }
td.none { color: var(--muted); }
@media (max-width: 720px) {
  .figures { grid-template-columns: repeat(3, 1fr); }
  .tables { grid-template-columns: 1fr; }
}
</style>
</head>
<body>
<header><h1>nearmiss analytics, live</h1><p id="status" role="status">connecting</p></header>
<section>
<div class="figures">
<div><span class="label">records accepted</span><span id="accepted" class="figure">-</span></div>
<div><span class="label">duplicates</span><span id="duplicates" class="figure">-</span></div>
<div><span class="label">requests rejected</span><span id="rejected" class="figure">-</span></div>
<div><span class="label">accepted in the last minute</span><span id="minute" class="figure">-</span></div>
<div><span class="label">installs</span><span id="installs" class="figure">-</span></div>
<div><span class="label">sessions</span><span id="sessions" class="figure">-</span></div>
</div>
<p class="note" id="duplicates-note">A duplicate is a record whose text is exactly that of one stored before: the same record sent again, most often because its answer was lost. It is stored and counted among those accepted.</p>
<p class="note" id="installs-note">Installs are told apart by the device id their records carry ("idfv"), so a game installed again on the same device counts once; sessions are an install's distinct sessions (its records' "session_id").</p>
</section>
<section>
<h2>Records accepted per second, the last two minutes</h2>
<svg id="chart" viewBox="0 0 720 200" role="img" aria-label="records accepted per second over the last two minutes"></svg>
</section>
<section class="tables">
<div><h2>By level</h2><table id="levels"><thead><tr><th>level</th><th>records</th><th>installs</th><th>sessions</th><th></th></tr></thead><tbody></tbody></table>
<p class="note" id="levels-note">Each level's records, and the installs and sessions that sent them. Level &minus;1 holds the records sent outside a level: the analytics' own start-up and consent records, ad callbacks, and what comes before the first level starts. Records that name no level, as sessions do, are in no row.</p></div>
<div><h2>By event type</h2><table id="types"><thead><tr><th>type</th><th>records</th><th></th></tr></thead><tbody></tbody></table></div>
<div><h2>Rejections by reason</h2><table id="rejections"><thead><tr><th>reason</th><th>requests</th><th></th></tr></thead><tbody></tbody></table>
<p class="note">A rejected request is answered 401 or 400 and not stored.</p></div>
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

  /* Rows of [name, count, more figures...]: the bar shows the count. */
  function fill(id, rows) {
    const body = document.createElement("tbody");
    const most = Math.max(1, ...rows.map((row) => row[1]));
    for (const [name, count, ...more] of rows) {
      const row = body.insertRow();
      const label = row.insertCell();
      label.className = "name";
      label.textContent = String(name);
      for (const figure of [count, ...more]) {
        const cell = row.insertCell();
        cell.className = "n";
        cell.textContent = shown(figure);
      }
      const share = row.insertCell();
      share.className = "share";
      const bar = share.appendChild(document.createElement("span"));
      bar.style.width = (100 * count / most).toFixed(1) + "%";
    }
    if (rows.length === 0) {
      const none = body.insertRow().insertCell();
      none.colSpan = byId(id).tHead.rows[0].cells.length;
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

  /* A step of 1, 2 or 5 times a power of ten that splits `most` into at most four. */
  function tickStep(most) {
    const power = Math.pow(10, Math.floor(Math.log10(Math.max(1, most / 4))));
    return [1, 2, 5, 10].map((f) => f * power).find((each) => each * 4 >= most);
  }

  /* One bar a second, the oldest on the left and the current second on the right. */
  function draw(series) {
    const svg = byId("chart");
    const width = 720, height = 200, left = 58, right = 8, top = 10, bottom = 40;
    const plotWidth = width - left - right, plotHeight = height - top - bottom;
    const seconds = Math.max(1, series.length);
    const yStep = tickStep(Math.max(1, ...series));
    const yTop = yStep * Math.max(1, Math.ceil(Math.max(1, ...series) / yStep));
    const y = (count) => top + plotHeight * (1 - count / yTop);
    const x = (secondsAgo) => left + plotWidth * (1 - secondsAgo / seconds);
    const step = plotWidth / seconds;
    svg.replaceChildren();
    for (let count = 0; count <= yTop; count += yStep) {
      add(svg, "line", {x1: left, x2: width - right, y1: y(count), y2: y(count)});
      add(svg, "text", {class: "y-tick", x: left - 6, y: y(count) + 4, "text-anchor": "end"},
        shown(count));
    }
    series.forEach((count, i) => {
      if (count <= 0) return;
      const tall = Math.max(1, plotHeight * count / yTop);
      add(svg, "rect", {x: (left + i * step + 0.5).toFixed(1),
        y: (top + plotHeight - tall).toFixed(1), width: Math.max(1, step - 1).toFixed(1),
        height: tall.toFixed(1)});
    });
    add(svg, "line", {class: "axis", x1: left, x2: left, y1: top, y2: top + plotHeight});
    add(svg, "line", {class: "axis", x1: left, x2: width - right, y1: top + plotHeight,
      y2: top + plotHeight});
    for (let ago = 0; ago <= seconds; ago += 30) {
      add(svg, "line", {class: "axis", x1: x(ago), x2: x(ago), y1: top + plotHeight,
        y2: top + plotHeight + 4});
      add(svg, "text", {class: "x-tick", x: x(ago), y: top + plotHeight + 16,
        "text-anchor": ago === 0 ? "end" : "middle"}, ago === 0 ? "now" : "-" + ago + " s");
    }
    add(svg, "text", {class: "title", x: left + plotWidth / 2, y: height - 4,
      "text-anchor": "middle"}, "time, seconds before now");
    add(svg, "text", {class: "title", x: 0, y: 0, "text-anchor": "middle",
      transform: "translate(12 " + (top + plotHeight / 2) + ") rotate(-90)"},
      "records per second");
  }

  function show(live) {
    byId("accepted").textContent = shown(live.accepted);
    byId("duplicates").textContent = shown(live.duplicates);
    byId("rejected").textContent = shown(live.rejected);
    byId("minute").textContent = shown(live.per_second.slice(-60).reduce((a, b) => a + b, 0));
    byId("installs").textContent = shown(live.installs);
    byId("sessions").textContent = shown(live.sessions);
    draw(live.per_second);
    fill("types", Object.entries(live.types).sort((a, b) => b[1] - a[1] || (a[0] < b[0] ? -1 : 1)));
    fill("levels", live.by_level.map((row) => [
      row.level === -1 ? "-1, outside a level" : row.level, row.records, row.installs, row.sessions]));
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

// The view points into a string literal, which lives as long as the program, so callers may keep
// it and no call copies the page. The text is the same for every caller and holds no figures;
// those come only through the script's later requests.
std::string_view LivePage() { return kPage; }

// The headers must fit what the page does. The policy starts by forbidding every source, then lets
// back in what the page uses: its inline script and style, the empty "data:" icon, and the fetch
// of "/live" from its own origin. A script file, web font or request to another host added to the
// page would be blocked by the browser until the policy names it. With "no-cache" a browser may
// store the page but has to check with the service before using it again, so a changed page is
// picked up.
const std::vector<std::pair<std::string, std::string>>& LivePageHeaders() {
    // Built on the first call and shared after that; the language makes this initialization happen
    // once even when several threads call together.
    static const std::vector<std::pair<std::string, std::string>> headers = {
        {"Content-Security-Policy",
         "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
         "img-src data:; connect-src 'self'; base-uri 'none'; form-action 'none'; "
         "frame-ancestors 'none'"},
        {"X-Content-Type-Options", "nosniff"},
        {"Referrer-Policy", "no-referrer"},
        {"Cache-Control", "no-cache"}};
    // A reference to the static list, valid until the program ends. A caller that wants to add
    // headers of its own has to copy the list first.
    return headers;
}

// Builds the text that the page's script reads. The script takes the last entry of `perSecond` for
// the current second and the first for the oldest: with 120 entries it draws them from left to
// right and sums entries 60 to 119 as the last minute. The caller must therefore pass them in that
// order, with a zero for a quiet second rather than a gap. `second` is passed through unchanged.
std::string LiveDocument(const StoreCounts& counts, const std::vector<std::int64_t>& perSecond,
                         std::int64_t second) {
    using nlohmann::json;
    // Looks a level up in one of the per-level maps, giving 0 when it has no entry. The maps are
    // const, so operator[], which would insert the missing level, cannot be used here.
    auto at = [](const std::map<std::int64_t, std::int64_t>& byLevel, std::int64_t level) {
        const auto found = byLevel.find(level);
        return found == byLevel.end() ? std::int64_t{0} : found->second;
    };
    // Made arrays explicitly because a default json value is null. With no levels counted yet,
    // both must still come out as []: the script calls map() on "by_level", and a null there would
    // throw inside its try block and show as a service that does not answer.
    json levels = json::array();
    json reach = json::array();
    // The levels in `byLevel` decide which rows exist: one found only in the installs or sessions
    // map gets none. Their order here is the order on the page, as the script sorts the types and
    // the rejections but not the levels.
    for (const auto& [level, count] : counts.byLevel) {
        // The short form, a pair of numbers: level 3 with 12 records becomes [3,12].
        levels.push_back(json::array({level, count}));
        // The same level as an object with its reach. If level 3 has 12 records and 4 installs but
        // no entry among the sessions, this gives records 12, installs 4, sessions 0. The level
        // stays a number, which the script relies on when it compares it with -1 to label the row
        // for records outside a level.
        reach.push_back({{"level", level},
                         {"records", count},
                         {"installs", at(counts.installsByLevel, level)},
                         {"sessions", at(counts.sessionsByLevel, level)}});
    }
    // The total is summed from the reasons rather than taken from a counter of its own, so the
    // page's figure and its table of rejections agree within one document: reasons counted 2 and 3
    // give 5, and no reasons give 0.
    std::int64_t rejected = 0;
    for (const auto& [reason, count] : counts.rejections) rejected += count;
    // Each inner pair starts with a string, which is what makes the library read the outer braces
    // as an object rather than an array. The two level arrays are moved in, as they are not needed
    // afterwards, while the counts are copied because they belong to the caller. The library's
    // default object sorts its keys, so the order written here is not the order in the text. With
    // its default arguments dump() gives compact text without line breaks, and throws if a string
    // is not valid UTF-8, which therefore holds for the type and reason names too.
    return json{{"accepted", counts.accepted},    {"duplicates", counts.duplicates},
                {"rejected", rejected},           {"second", second},
                {"per_second", perSecond},        {"types", counts.byType},
                {"levels", std::move(levels)},    {"by_level", std::move(reach)},
                {"installs", counts.installs},    {"sessions", counts.sessions},
                {"rejections", counts.rejections}}
        .dump();
}

}  // namespace server
