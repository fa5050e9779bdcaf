#include "ScalePointFix.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace kvnb
{

namespace
{
    struct NumberSpan
    {
        size_t begin = 0, end = 0;
        double value = 0.0;
    };

    /** The number after the next occurrence of key within [from, to), or nothing. */
    bool findNumberAfter (const std::string& text, const std::string& key, size_t from, size_t to, NumberSpan& out)
    {
        const auto keyAt = text.find (key, from);

        if (keyAt == std::string::npos || keyAt >= to)
            return false;

        auto pos = keyAt + key.size();

        while (pos < to && (text[pos] == ' ' || text[pos] == '\t'))
            ++pos;

        const auto* start = text.c_str() + pos;
        char* stop = nullptr;
        const auto value = std::strtod (start, &stop);

        if (stop == start)
            return false;

        out.begin = pos;
        out.end = pos + static_cast<size_t> (stop - start);
        out.value = value;
        return true;
    }

    bool near (double a, double b)   { return std::abs (a - b) <= 1.0e-4 * std::max (1.0, std::abs (b)); }

    std::string formatNumber (double value)
    {
        char buffer[32];
        std::snprintf (buffer, sizeof (buffer), "%.9g", value);
        return buffer;
    }

    /** Rewrites the scale points of one statement (a subject with its properties). */
    void fixStatement (std::string& text, size_t begin, size_t end)
    {
        if (text.find ("lv2:scalePoint", begin) >= end)
            return;

        NumberSpan minimum, maximum;

        if (! findNumberAfter (text, "lv2:minimum", begin, end, minimum)
            || ! findNumberAfter (text, "lv2:maximum", begin, end, maximum))
            return;

        std::vector<NumberSpan> points;

        for (NumberSpan point; findNumberAfter (text, "rdf:value", points.empty() ? begin : points.back().end, end, point);)
            points.push_back (point);

        const auto n = points.size();

        if (n < 2)
            return;

        const auto last = static_cast<double> (n - 1);

        for (size_t i = 0; i < n; ++i)
            if (! near (points[i].value, static_cast<double> (i) / last))
                return;   // not the normalised pattern: already right, or not ours to guess

        // Replace from the back so earlier offsets stay valid.
        for (size_t i = n; i-- > 0;)
        {
            const auto value = minimum.value + static_cast<double> (i) * (maximum.value - minimum.value) / last;

            if (! near (value, points[i].value))
                text.replace (points[i].begin, points[i].end - points[i].begin, formatNumber (value));
        }
    }
}

std::string fixScalePoints (const std::string& turtle)
{
    auto text = turtle;

    // JUCE writes one statement per subject, separated by a blank line; work from the end so
    // a rewrite never moves a statement still to be read.
    auto end = text.size();

    while (end > 0)
    {
        const auto gap = text.rfind ("\n\n", end - 1);
        const auto begin = gap == std::string::npos ? 0 : gap + 2;

        if (begin < end)
            fixStatement (text, begin, end);

        if (gap == std::string::npos)
            break;

        end = gap;
    }

    return text;
}

} // namespace kvnb
