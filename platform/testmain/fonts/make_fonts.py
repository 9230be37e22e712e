#!/usr/bin/python3
# Writes the test fonts: two small families whose faces the tests know, so that what a test
# sees of bold and italic does not depend on the fonts a machine has. Every printable ASCII
# character is the same box. Needs python3-fonttools (Debian). Run in this folder.
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

FACES = [
    # file, family, style, weight, italic
    ("PlenarTestSans-Regular.ttf", "Plenar Test Sans", "Regular", 400, False),
    ("PlenarTestSans-Bold.ttf", "Plenar Test Sans", "Bold", 700, False),
    ("PlenarTestSans-Italic.ttf", "Plenar Test Sans", "Italic", 400, True),
    ("PlenarTestSans-BoldItalic.ttf", "Plenar Test Sans", "Bold Italic", 700, True),
    # A family with no italic face.
    ("PlenarTestUpright-Regular.ttf", "Plenar Test Upright", "Regular", 400, False),
    ("PlenarTestUpright-Bold.ttf", "Plenar Test Upright", "Bold", 700, False),
]


def box(width, slant):
    pen = TTGlyphPen(None)
    pen.moveTo((50, 0))
    pen.lineTo((50 + slant, 700))
    pen.lineTo((width - 50 + slant, 700))
    pen.lineTo((width - 50, 0))
    pen.closePath()
    return pen.glyph()


for file, family, style, weight, italic in FACES:
    bold = weight >= 700
    width = 600 if bold else 500
    fb = FontBuilder(1000, isTTF=True)
    names = [".notdef", "space", "box"]
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap({0x20: "space", **{c: "box" for c in range(0x21, 0x7F)}})
    empty = TTGlyphPen(None).glyph()
    fb.setupGlyf({".notdef": box(width, 0), "space": empty, "box": box(width, 150 if italic else 0)})
    fb.setupHorizontalMetrics({".notdef": (width, 50), "space": (width // 2, 0), "box": (width, 50)})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({
        "familyName": family,
        "styleName": style,
        "uniqueFontIdentifier": f"{family} {style}",
        "fullName": f"{family} {style}",
        "psName": f"{family.replace(' ', '')}-{style.replace(' ', '')}",
        "version": "Version 1.0",
    })
    fs_selection = (0x01 if italic else 0) | (0x20 if bold else 0)
    if not italic and not bold:
        fs_selection = 0x40
    fb.setupOS2(usWeightClass=weight, fsSelection=fs_selection, sTypoAscender=800, sTypoDescender=-200,
                sTypoLineGap=0, usWinAscent=800, usWinDescent=200, achVendID="PLNR")
    fb.setupPost(italicAngle=-12 if italic else 0)
    fb.font["head"].macStyle = (1 if bold else 0) | (2 if italic else 0)
    fb.save(file)
