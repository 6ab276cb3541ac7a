/*
 * Turns a plot's points into one standalone SVG string. A caller first runs SharedScale over the
 * plots to be compared, so that equal values land at equal heights, then passes the result to
 * SvgPlot with each plot. SvgPlot writes the frame and title, stops at a "no data" text when there
 * is nothing to draw, and otherwise repairs the scale, wraps it in a Frame that maps values to
 * pixels, and appends the axes followed by the marks. Later elements paint over earlier ones, so
 * the order of appending is also the stacking order.
 */
#include "apps/nearmiss/simulate/SvgPlot.h"

#include "apps/nearmiss/simulate/HtmlText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace cli {

namespace {

constexpr double kWidth = 540;
constexpr double kHeight = 300;
constexpr double kLeft = 64;
constexpr double kRight = 16;
constexpr double kTop = 36;
constexpr double kBottom = 48;
// What the margins leave: 540 - 64 - 16 = 460 wide and 300 - 36 - 48 = 216 high, so the plot's
// foot is at y = 252.
constexpr double kPlotWidth = kWidth - kLeft - kRight;
constexpr double kPlotHeight = kHeight - kTop - kBottom;
constexpr double kBoxWidth = 90;
// Least vertical distance between two box labels, just above the font size of 11 that SvgPlot
// sets.
constexpr double kLabelGap = 12;

constexpr const char* kMarkColour = "#3b6ea8";
constexpr const char* kInkColour = "#333";
constexpr const char* kGridColour = "#e2e2e2";

// Coordinates to a tenth of a pixel, whatever the locale; far off the canvas is as good as
// a little off it.
std::string Coord(double value) {
    // Finiteness is tested first because clamp would hand a NaN straight back. The limit also
    // bounds the text: the longest is "-1000000.0", ten characters, so the buffer cannot overflow
    // and the conversion's error code needs no check.
    value = std::isfinite(value) ? std::clamp(value, -1e6, 1e6) : 0.0;
    std::array<char, 32> buffer{};
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                std::chars_format::fixed, 1);
    return std::string(buffer.data(), result.ptr);
}

// 1, 2 or 5 times a power of ten, at least the raw step.
double NiceStep(double raw) {
    if (!std::isfinite(raw) || raw <= 0) return 1;
    // For raw = 0.37 the power is 0.1 and the fraction 3.7, which rounds up to 5, giving 0.5. A
    // fraction above 5 moves on to the next power of ten.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    const double fraction = raw / power;
    const double nice = fraction <= 1 ? 1 : fraction <= 2 ? 2 : fraction <= 5 ? 5 : 10;
    return nice * power;
}

// BoxMarks indexes the first five points without checking, so a box needs all five to have finite
// heights. Bars and lines skip bad points themselves and need just one good one.
bool Drawable(const Plot& plot) {
    if (plot.mark == PlotMark::Box) {
        return plot.points.size() >= 5 &&
               std::all_of(plot.points.begin(), plot.points.begin() + 5,
                           [](const PlotPoint& p) { return std::isfinite(p.y); });
    }
    return std::any_of(plot.points.begin(), plot.points.end(),
                       [](const PlotPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

// A scale that cannot divide by zero or tick forever.
PlotScale Sane(PlotScale scale) {
    // Testing the difference catches a NaN or infinity at either end. Equal x ends may stay, since
    // Frame widens the x range by 1; equal y ends may not, since Frame::Y divides by their
    // difference.
    if (!std::isfinite(scale.xMax - scale.xMin) || scale.xMax < scale.xMin)
        scale.xMin = scale.xMax = 0;
    if (!std::isfinite(scale.yMax - scale.yMin) || scale.yMax <= scale.yMin) {
        scale.yMin = 0;
        scale.yMax = 1;
    }
    const double xRange = std::max(1.0, scale.xMax - scale.xMin);
    // A step under a twentieth of the range, including zero or a negative one, is replaced, which
    // holds an axis to about 20 intervals. A range of 100 with step 1 gets NiceStep(12.5) = 20.
    if (!std::isfinite(scale.xStep) || scale.xStep < xRange / 20)
        scale.xStep = std::max(1.0, NiceStep(xRange / 8));
    const double yRange = scale.yMax - scale.yMin;
    if (!std::isfinite(scale.yStep) || scale.yStep < yRange / 20)
        scale.yStep = NiceStep(yRange / 5);
    return scale;
}

// Maps values to pixels. It divides by the scale's ranges, so it must be built from a scale that
// went through Sane.
struct Frame {
    PlotScale scale;

    // Each whole x owns a slot and sits at its centre, so the first and last bars stay inside the
    // plot. With x from 1 to 20 a slot is 23 pixels, 1 lands at 75.5 and 20 at 512.5, between the
    // edges 64 and 524.
    double X(double x) const {
        const double low = scale.xMin - 0.5;
        return kLeft + (x - low) / (scale.xMax - scale.xMin + 1) * kPlotWidth;
    }
    // SVG's y grows downwards, so the value is subtracted from the foot: yMin lands at 252 and
    // yMax at 36.
    double Y(double y) const {
        return kTop + kPlotHeight - (y - scale.yMin) / (scale.yMax - scale.yMin) * kPlotHeight;
    }
    double Slot() const { return kPlotWidth / (scale.xMax - scale.xMin + 1); }
};

// Only the text is escaped; the class and anchor go in as they are, so pass literals.
std::string Text(double x, double y, const std::string& text, const char* cssClass,
                 const char* anchor = "middle") {
    return "<text class=\"" + std::string(cssClass) + "\" x=\"" + Coord(x) + "\" y=\"" + Coord(y) +
           "\" text-anchor=\"" + anchor + "\">" + EscapeHtml(text) + "</text>";
}

std::string Line(double x1, double y1, double x2, double y2, const char* colour, double width = 1) {
    return "<line x1=\"" + Coord(x1) + "\" y1=\"" + Coord(y1) + "\" x2=\"" + Coord(x2) +
           "\" y2=\"" + Coord(y2) + "\" stroke=\"" + colour + "\" stroke-width=\"" + Coord(width) +
           "\"/>";
}

std::string Tooltip(const std::string& note) { return "<title>" + EscapeHtml(note) + "</title>"; }

std::string Axes(const Plot& plot, const Frame& frame) {
    const PlotScale& scale = frame.scale;
    std::string out;
    const long yTicks = std::lround((scale.yMax - scale.yMin) / scale.yStep);
    for (long i = 0; i <= std::min(yTicks, 50L); ++i) {
        // Multiplied out from the start rather than added up, so rounding errors do not build up
        // from tick to tick.
        const double value = scale.yMin + static_cast<double>(i) * scale.yStep;
        const double y = frame.Y(value);
        out += Line(kLeft, y, kLeft + kPlotWidth, y, kGridColour);
        out += Text(kLeft - 6, y + 4, FigureText(value), "ytick", "end");
    }
    if (plot.mark != PlotMark::Box) {
        // The first multiple of the step at or after xMin: from 1 to 20 with step 5 the ticks are
        // 5, 10, 15 and 20. If no multiple fits, the count is negative and the loop draws nothing.
        const double first = std::ceil(scale.xMin / scale.xStep) * scale.xStep;
        // Counted, since a step can vanish beside a large first value.
        const long xTicks = std::lround(std::floor((scale.xMax - first) / scale.xStep));
        for (long i = 0; i <= std::min(xTicks, 50L); ++i) {
            const double value = first + static_cast<double>(i) * scale.xStep;
            const double x = frame.X(value);
            out += Line(x, kTop + kPlotHeight, x, kTop + kPlotHeight + 4, kInkColour);
            out += Text(x, kTop + kPlotHeight + 17, FigureText(value), "xtick");
        }
    }
    // Drawn after the grid so that the grid lines do not cover the axes.
    out += Line(kLeft, kTop, kLeft, kTop + kPlotHeight, kInkColour);
    out += Line(kLeft, kTop + kPlotHeight, kLeft + kPlotWidth, kTop + kPlotHeight, kInkColour);
    out += Text(kLeft + kPlotWidth / 2, kHeight - 10, plot.xLabel, "xlabel");
    // Under the -90 degree rotation x runs up the page, so the plot's middle height of 144 becomes
    // x = -144, and y = 16 is the distance from the left edge.
    out += "<text class=\"ylabel\" transform=\"rotate(-90)\" x=\"" +
           Coord(-(kTop + kPlotHeight / 2)) + "\" y=\"16\" text-anchor=\"middle\">" +
           EscapeHtml(plot.yLabel) + "</text>";
    return out;
}

std::string Bars(const Plot& plot, const Frame& frame) {
    std::string out;
    const double width = std::max(1.0, frame.Slot() * 0.8);
    // Bars grow from zero, or from the nearer end of the scale when zero lies outside it.
    const double base = frame.Y(std::clamp(0.0, frame.scale.yMin, frame.scale.yMax));
    for (const PlotPoint& point : plot.points) {
        if (!std::isfinite(point.x) || !std::isfinite(point.y)) continue;
        const double top = frame.Y(point.y);
        // A rectangle's height cannot be negative, so the upper edge is picked by min. On a scale
        // from -10 to 10 the base is at 144 and a value of -5 at 198, so its bar starts at 144 and
        // is 54 high.
        out += "<rect x=\"" + Coord(frame.X(point.x) - width / 2) + "\" y=\"" +
               Coord(std::min(top, base)) + "\" width=\"" + Coord(width) + "\" height=\"" +
               Coord(std::fabs(base - top)) + "\" fill=\"" + kMarkColour + "\">" +
               Tooltip(point.note) + "</rect>";
        if (plot.labelValues)
            out += Text(frame.X(point.x), std::min(top, base) - 4, FigureText(point.y), "value");
    }
    return out;
}

std::string Polyline(const std::string& points) {
    return "<polyline points=\"" + points + "\" fill=\"none\" stroke=\"" + kMarkColour +
           "\" stroke-width=\"2\"/>";
}

std::string LineMarks(const Plot& plot, const Frame& frame) {
    std::string out;
    std::string run;
    for (const PlotPoint& point : plot.points) {
        // A missing value ends the current run, leaving a gap instead of a line bridging it. A run
        // of one point shows no line, only its circle.
        if (!std::isfinite(point.x) || !std::isfinite(point.y)) {
            if (!run.empty()) out += Polyline(run);
            run.clear();
            continue;
        }
        if (!run.empty()) run += ' ';
        run += Coord(frame.X(point.x));
        run += ',';
        run += Coord(frame.Y(point.y));
    }
    if (!run.empty()) out += Polyline(run);
    // A second pass, so the circles lie on top of every line segment.
    for (const PlotPoint& point : plot.points) {
        if (!std::isfinite(point.x) || !std::isfinite(point.y)) continue;
        out += "<circle cx=\"" + Coord(frame.X(point.x)) + "\" cy=\"" + Coord(frame.Y(point.y)) +
               "\" r=\"2.5\" fill=\"" + kMarkColour + "\">" + Tooltip(point.note) + "</circle>";
        if (plot.labelValues)
            out += Text(frame.X(point.x), frame.Y(point.y) - 6, FigureText(point.y), "value");
    }
    return out;
}

// Expects five points from the lowest quantile to the highest, as Drawable has checked their count
// but not their order. Their x is ignored: the box stands in the middle of the plot.
std::string BoxMarks(const Plot& plot, const Frame& frame) {
    const double centre = kLeft + kPlotWidth / 2;
    const double left = centre - kBoxWidth / 2;
    const double right = centre + kBoxWidth / 2;
    std::array<double, 5> y{};
    for (std::size_t i = 0; i < y.size(); ++i) y[i] = frame.Y(plot.points[i].y);
    // Close quantiles would write their labels over each other: push them apart,
    // from the highest (p90) down, then back up from the foot of the plot.
    std::array<double, 5> labelY{};
    for (std::size_t i = y.size(); i-- > 0;)
        labelY[i] = i + 1 < y.size() ? std::max(y[i], labelY[i + 1] + kLabelGap) : y[i];
    // The first pass can push labels below the plot, so this one must follow it. Five values at
    // 252 first get labels from 252 down to 300, then end at 252, 240, 228, 216 and 204, the
    // lowest quantile at the bottom.
    for (std::size_t i = 0; i < y.size(); ++i) {
        const double lowest = i == 0 ? kTop + kPlotHeight : labelY[i - 1] - kLabelGap;
        labelY[i] = std::min(labelY[i], lowest);
    }
    std::string out = Line(centre, y[0], centre, y[1], kInkColour);
    out += Line(centre, y[3], centre, y[4], kInkColour);
    out += "<rect x=\"" + Coord(left) + "\" y=\"" + Coord(std::min(y[1], y[3])) + "\" width=\"" +
           Coord(kBoxWidth) + "\" height=\"" + Coord(std::fabs(y[1] - y[3])) +
           "\" fill=\"#c9daf0\" stroke=\"" + kMarkColour + "\"/>";
    // Drawn after the box so its fill does not hide the median, the thicker line. The two whisker
    // ends are half as wide as the box. Only labels were moved apart; the lines keep their true
    // heights.
    for (std::size_t i = 0; i < y.size(); ++i) {
        const bool whisker = i == 0 || i == 4;
        const double inset = whisker ? kBoxWidth / 4 : 0;
        out += "<g>" + Tooltip(plot.points[i].note) +
               Line(left + inset, y[i], right - inset, y[i], i == 2 ? kMarkColour : kInkColour,
                    i == 2 ? 3 : 1.5) +
               (plot.labelValues
                    ? Text(right + 8, labelY[i] + 4, plot.points[i].note, "value", "start")
                    : std::string()) +
               "</g>";
    }
    return out;
}

}  // namespace

PlotScale SharedScale(const std::vector<Plot>& plots) {
    // Starting inverted means that xMin <= xMax holds later only if some x was seen; otherwise the
    // scale keeps its default x range. The y limits start at 0, so zero is always on the axis.
    double xMin = std::numeric_limits<double>::infinity();
    double xMax = -xMin;
    double yMin = 0;
    double yMax = 0;
    for (const Plot& plot : plots) {
        for (const PlotPoint& point : plot.points) {
            // A place without a value still belongs on the axis.
            if (plot.mark != PlotMark::Box && std::isfinite(point.x)) {
                xMin = std::min(xMin, point.x);
                xMax = std::max(xMax, point.x);
            }
            if (!std::isfinite(point.y)) continue;
            yMin = std::min(yMin, point.y);
            yMax = std::max(yMax, point.y);
        }
    }
    PlotScale scale;
    if (xMin <= xMax) {
        scale.xMin = std::floor(xMin);
        scale.xMax = std::ceil(xMax);
    }
    // At least 1, so ticks never fall between whole numbers. For 1 to 20, 19 / 8 = 2.375 becomes
    // 5.
    scale.xStep = std::max(1.0, NiceStep((scale.xMax - scale.xMin) / 8));
    // With every value zero or missing the range would be empty, so it becomes 0 to 1.
    if (yMax <= yMin) yMax = yMin + 1;
    scale.yStep = NiceStep((yMax - yMin) / 5);
    // Rounding outwards to multiples of the step puts a grid line at both ends and at zero. Values
    // from -3 to 37 give a raw step of 8, hence 10, and an axis from -10 to 40.
    scale.yMin = std::floor(yMin / scale.yStep) * scale.yStep;
    scale.yMax = std::ceil(yMax / scale.yStep) * scale.yStep;
    return scale;
}

std::string SvgPlot(const Plot& plot, const PlotScale& scale) {
    std::string out = "<svg class=\"plot\" data-plot=\"" + EscapeHtml(plot.kind) + "\" width=\"" +
                      Coord(kWidth) + "\" height=\"" + Coord(kHeight) + "\" viewBox=\"0 0 " +
                      Coord(kWidth) + " " + Coord(kHeight) +
                      "\" role=\"img\" font-family=\"sans-serif\" font-size=\"11\" fill=\"" +
                      kInkColour + "\">" + Tooltip(plot.title);
    out += "<rect x=\"0.5\" y=\"0.5\" width=\"" + Coord(kWidth - 1) + "\" height=\"" +
           Coord(kHeight - 1) + "\" fill=\"#fff\" stroke=\"#ccc\"/>";
    out += "<text class=\"title\" x=\"" + Coord(kWidth / 2) +
           "\" y=\"22\" text-anchor=\"middle\" font-size=\"14\" font-weight=\"bold\">" +
           EscapeHtml(plot.title) + "</text>";
    // Must come before the marks are drawn, since BoxMarks relies on it.
    if (!Drawable(plot)) {
        out += "<text class=\"nodata\" x=\"" + Coord(kWidth / 2) + "\" y=\"" + Coord(kHeight / 2) +
               "\" text-anchor=\"middle\" font-size=\"16\" fill=\"#888\">no data</text>";
        return out + "</svg>";
    }
    // The scale comes from the caller and need not be SharedScale's, so it is repaired here before
    // anything divides by it.
    const Frame frame{Sane(scale)};
    out += Axes(plot, frame);
    switch (plot.mark) {
        case PlotMark::Bars:
            out += Bars(plot, frame);
            break;
        case PlotMark::Line:
            out += LineMarks(plot, frame);
            break;
        case PlotMark::Box:
            out += BoxMarks(plot, frame);
            break;
    }
    return out + "</svg>";
}

}  // namespace cli
