#include "TSXLSColor.h"

#include "TSColor.h"

namespace {

constexpr QRgb Black = 0x000000, White = 0xFFFFFF, Red = 0xFF0000, Green = 0x00FF00, Blue = 0x0000FF,
               Yellow = 0xFFFF00, Magenta = 0xFF00FF, Cyan = 0x00FFFF, LightGray = 0xAAAAAA;

// Indexes 0 to 64; 65 (no background) and 66 to 81 are added in code.
constexpr QRgb Colors[] = {
    Black, White, Red, Green, Blue, Yellow, Magenta, Cyan,
    Black, White,
    0xDD0806, 0x1FB714, 0x0000D4, 0xFCF305, 0xF20884, 0x00ABEA, 0x900000, 0x006411,
    0x000090, 0x90713A, 0x4600A5, 0x008080,
    0xC0C0C0, 0x808080,
    0x63AAFE, 0xDD2D32, 0xFFF58C, 0x4EE257, 0x6711FF, 0xFEA746, 0x865357, 0xA2BD90,
    0x63AAFE, 0xDD2D32, 0xFFF58C, 0x4EE257, 0x6711FF, 0xFEA746, 0x865357, 0xA2BD90,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x330B33,
    Black,
};
static_assert(std::size(Colors) == TSXLSColor::NoBackgroundIndex);

} // namespace

QList<QColor> TSXLSColor::defaultColorMap()
{
    QList<QColor> map;
    map.reserve(Count);
    for (const QRgb rgb : Colors)
        map.append(QColor::fromRgb(rgb));
    map.append(TSColor::clearColor());
    for (int index = 66; index <= 76; ++index)
        map.append(QColor::fromRgb(LightGray));
    for (const QRgb rgb : {Black, White, Black, LightGray, Black})
        map.append(QColor::fromRgb(rgb));
    return map;
}
