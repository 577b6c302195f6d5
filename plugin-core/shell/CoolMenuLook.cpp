/*
 * Converts colours between RGB and a hue-luminance-saturation form scaled to 0..255, so the
 * shading helpers can move luminance or saturation and convert back. It also works out item sizes
 * from measurements passed in, with no window or device involved.
 */
#include "CoolMenuLook.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace cool_menu {
namespace {

constexpr double kMax = 255.0;

int Round(double value) { return static_cast<int>(std::lround(value)); }

// t is a hue offset wrapped into 0..1; the channel rises from p to q, holds q, then falls back to
// p across the sixths of the hue circle.
double HueToChannel(double p, double q, double t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

}  // namespace

Hls ToHls(COLORREF colour) {
    const double r = GetRValue(colour) / kMax, g = GetGValue(colour) / kMax, b = GetBValue(colour) / kMax;
    const double high = std::max({r, g, b}), low = std::min({r, g, b});
    const double l = (high + low) / 2;
    // Grey has hue and saturation 0; e.g. RGB(128,128,128) gives luminance 128.
    if (high == low) return {0, Round(l * kMax), 0};
    const double d = high - low;
    const double s = l > 0.5 ? d / (2 - high - low) : d / (high + low);
    double h;
    if (high == r)
        h = (g - b) / d + (g < b ? 6 : 0);
    else if (high == g)
        h = (b - r) / d + 2;
    else
        h = (r - g) / d + 4;
    h /= 6;
    return {Round(h * kMax), Round(l * kMax), Round(s * kMax)};
}

COLORREF FromHls(const Hls& hls) {
    const double h = hls.hue / kMax, l = hls.luminance / kMax, s = hls.saturation / kMax;
    // Zero saturation returns the grey directly, so a grey from ToHls comes back unchanged.
    if (hls.saturation == 0) {
        const int v = Round(l * kMax);
        return RGB(v, v, v);
    }
    const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
    const double p = 2 * l - q;
    // Red, green and blue take the hue shifted by +1/3, 0 and -1/3.
    return RGB(Round(HueToChannel(p, q, h + 1.0 / 3) * kMax), Round(HueToChannel(p, q, h) * kMax),
               Round(HueToChannel(p, q, h - 1.0 / 3) * kMax));
}

COLORREF Lighten(COLORREF colour, int percent) {
    Hls hls = ToHls(colour);
    // Integer maths truncates; e.g. L 200 lightened 20% becomes 200 + 55 * 20 / 100 = 211.
    hls.luminance += (255 - hls.luminance) * percent / 100;
    return FromHls(hls);
}

COLORREF Desaturate(COLORREF colour, int percent) {
    Hls hls = ToHls(colour);
    hls.saturation = hls.saturation * (100 - percent) / 100;
    return FromHls(hls);
}

COLORREF DarkenTo(COLORREF colour, int percent) {
    Hls hls = ToHls(colour);
    hls.luminance = hls.luminance * percent / 100;
    return FromHls(hls);
}

SIZE MeasureItem(const ItemMeasure& in) {
    if (in.separator) return {0, in.menuBarHeight / 2};
    // e.g. lfHeight -11 at 96 dpi gives -8.25 + 0.5 = -7.75, truncated to -7, so the height is
    // max(22, 7 + 10) = 22.
    const double points = static_cast<double>(in.fontHeight) / in.pixelsPerInchX * 72 + 0.5;
    const int height = std::max(kButtonWidth, std::abs(static_cast<int>(points)) + 10);
    // e.g. no extra spacing, 50-pixel text and a 15-pixel check mark give 0 + 44 + 50 + 6 - 15 =
    // 85.
    const int width = in.extraSpacing + 2 * kButtonWidth + in.textWidth + 6 - in.checkMarkWidth;
    return {width, height};
}

}  // namespace cool_menu
