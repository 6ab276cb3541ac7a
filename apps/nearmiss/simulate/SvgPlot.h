#pragma once

#include <string>
#include <vector>

namespace cli {

enum class PlotMark { Bars, Line, Box };

struct PlotPoint {
    double x = 0;
    double y = 0;      // not finite: nothing is drawn there (a gap in a line)
    std::string note;  // the mark's tooltip
};

// One small plot of a report page, drawn as inline SVG with no outside parts.
struct Plot {
    std::string kind;  // names the plot in the page, the same for every document
    std::string title;
    std::string xLabel;
    std::string yLabel;
    PlotMark mark = PlotMark::Bars;
    // Bars and lines: a point per whole x. A box: p10, p25, p50, p75 and p90 as y.
    std::vector<PlotPoint> points;
    // Each value written beside its mark too; for plots with a few marks.
    bool labelValues = false;
};

// The axes of plots shown side by side, so that they compare.
struct PlotScale {
    double xMin = 0;
    double xMax = 1;
    double xStep = 1;
    double yMin = 0;
    double yMax = 1;
    double yStep = 1;
};

// Round ticks around every finite point of the plots, with 0 on the y axis.
PlotScale SharedScale(const std::vector<Plot>& plots);

// Axes with a few labelled ticks, the title, the marks with their tooltips; a
// plot with nothing finite to draw says "no data" in its frame.
std::string SvgPlot(const Plot& plot, const PlotScale& scale);

}  // namespace cli
