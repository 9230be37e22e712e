#include "CKColorScheme.h"

namespace {
struct RGB {
    float r, g, b;
};

// Per scheme: six series colours, then the background.
constexpr RGB schemes[8][7] = {
    // 1 blues
    {{0.1647f, 0.2588f, 0.4117f}, {0.2196f, 0.345f, 0.5586f}, {0.2784f, 0.4353f, 0.698f},
     {0.4117f, 0.5451f, 0.7647f}, {0.5529f, 0.6549f, 0.8235f}, {0.698f, 0.7647f, 0.8784f},
     {0.9098f, 0.9333f, 0.9647f}},
    // 2 reds
    {{0.4196f, 0.098f, 0.0941f}, {0.5804f, 0.1333f, 0.1333f}, {0.7451f, 0.1725f, 0.1686f},
     {0.8353f, 0.2824f, 0.2784f}, {0.8745f, 0.4431f, 0.4392f}, {0.9098f, 0.6039f, 0.6039f},
     {0.9843f, 0.9294f, 0.9294f}},
    // 3 greens
    {{0.2902f, 0.4f, 0.1059f}, {0.4078f, 0.5608f, 0.1451f}, {0.5216f, 0.7176f, 0.1882f},
     {0.6196f, 0.8157f, 0.2902f}, {0.7059f, 0.8549f, 0.451f}, {0.7922f, 0.898f, 0.6078f},
     {0.9608f, 0.9804f, 0.9255f}},
    // 4 purples
    {{0.2471f, 0.1608f, 0.3294f}, {0.349f, 0.2235f, 0.4667f}, {0.451f, 0.2902f, 0.6f},
     {0.5529f, 0.3882f, 0.702f}, {0.651f, 0.5216f, 0.7686f}, {0.749f, 0.6549f, 0.8353f},
     {0.9451f, 0.9255f, 0.9647f}},
    // 5 cyans
    {{0.0863f, 0.3569f, 0.4353f}, {0.1176f, 0.4941f, 0.6039f}, {0.149f, 0.6314f, 0.7725f},
     {0.2627f, 0.7216f, 0.8588f}, {0.4314f, 0.7882f, 0.8902f}, {0.6f, 0.851f, 0.9216f},
     {0.9333f, 0.9765f, 0.9882f}},
    // 6 oranges
    {{0.6039f, 0.3216f, 0.0078f}, {0.8f, 0.4235f, 0.0118f}, {0.9843f, 0.5294f, 0.0275f},
     {0.9882f, 0.6235f, 0.2235f}, {0.9922f, 0.7216f, 0.4196f}, {0.9922f, 0.8157f, 0.6196f},
     {0.9961f, 0.9098f, 0.8157f}},
    // 7 greys
    {{0.0f, 0.0f, 0.0f}, {0.15f, 0.15f, 0.15f}, {0.3f, 0.3f, 0.3f},
     {0.45f, 0.45f, 0.45f}, {0.6f, 0.6f, 0.6f}, {0.75f, 0.75f, 0.75f},
     {0.95f, 0.95f, 0.95f}},
    // 8 mixed
    {{0.1216f, 0.4706f, 0.7059f}, {0.2f, 0.6275f, 0.1725f}, {0.8902f, 0.102f, 0.1098f},
     {1.0f, 0.498f, 0.0f}, {0.4157f, 0.2392f, 0.6039f}, {0.4157f, 0.4157f, 0.4157f},
     {0.95f, 0.95f, 0.95f}},
};

QColor color(const RGB& c)
{
    return QColor::fromRgbF(c.r, c.g, c.b, 1.0f);
}
} // namespace

CKColorScheme CKColorScheme::scheme(int number)
{
    CKColorScheme result;
    if (!exists(number))
        return result;
    const RGB* entries = schemes[number - first];
    for (int i = 0; i < 6; ++i)
        result.colorMap.append(color(entries[i]));
    result.background = color(entries[6]);
    return result;
}
