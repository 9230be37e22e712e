// The display half of a cell: the attributed display text with its spelling marks, and
// the measured text layout.

#include "TSCell.h"
#include "TSCellTextLayout.h"

#include "AttributedString.h"
#include "NotificationCenter.h"
#include "ObjectVariant.h"
#include "TSAttributedString.h"
#include "TSColumn.h"
#include "TSDocument.h"
#include "TSExprError.h"
#include "TSExprWrapper.h"
#include "TSLine.h"
#include "TSNotifications.h"
#include "TSNumberFormatter.h"
#include "TSPointDevice.h"
#include "TSRow.h"
#include "TSSheet.h"
#include "TSSpellChecker.h"
#include "TSStandardFormatter.h"
#include "TSStyle.h"
#include "TSTextMeasurer.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Wide enough for any single line a cell shows, and still exact in the layout's fixed-point
// coordinates.
constexpr qreal UnboundedWidth = 1.0e7;

QString rectText(const QRectF& r)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

// --- Attributed display text

const TSAttributedString& TSCell::attributedString()
{
    if (!hasAttributedString())
        buildAttributedString();
    return *storedExtras()->attributedString;
}

void TSCell::buildAttributedString()
{
    auto built = std::make_unique<TSAttributedString>();
    const TSFormatter* f = m_style ? m_style->format() : nullptr;

    // Negative numbers take the formatter's colour (red where it asks for red), which
    // beats the style's font colour.
    auto* numberFormat = dynamic_cast<const TSNumberFormatter*>(f);
    const bool negative = numberFormat && m_objectValue.kind() == TSCellValue::Kind::Number && m_objectValue.numberValue() < 0.0;
    QColor color;
    if (negative)
        color = numberFormat->textAttributesForNegativeValues().value(QStringLiteral("NSColor")).value<QColor>();
    if (!color.isValid() && m_style && m_style->fontColor().isValid())
        color = m_style->fontColor();
    if (color.isValid())
        built->format.setForeground(color);

    built->paragraph.setAlignment(textAlignmentForCode(horizontalAlignment()));
    built->paragraph.setWrapMode(QTextOption::WordWrap);

    const QString shown = stringValue();
    QString text = shown.isNull() ? QStringLiteral("") : shown;
    if (!(m_style && m_style->isAutomaticLineBreak()) && (text.contains(u'\n') || text.contains(u'\r'))) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        text.replace(u'\r', u' ');
        text.replace(u'\n', u' ');
    }
    built->text = text;

    // Only typed or computed texts are spell-checked: numbers, dates and errors never are.
    Extras& e = extras();
    e.misspelledRanges.clear();
    const QString language = m_style ? m_style->spellCheckerLanguage() : QString();
    if (!language.isEmpty() && !shown.isEmpty() && m_objectValue.kind() == TSCellValue::Kind::String) {
        TSSheet* s = sheet();
        TSDocument* document = s ? s->document() : nullptr;
        const int tag = document ? document->uniqueIdentifier() : 0;
        TSSpellChecker& checker = TSSpellChecker::shared();
        int start = 0;
        while (start < text.size()) {
            const auto [location, length] = checker.checkSpellingOfString(text, start, language, tag);
            if (location < 0 || length <= 0)
                break;
            e.misspelledRanges.append({location, length});
            start = location + length;
        }
    }
    e.attributedString = std::move(built);
}

AttributedString TSCell::attributedContent() const
{
    // The runs name the nodes of the cell's own tree, which live on with it.
    const Ref<TSExpression> node = formulaGroup() ? Ref<TSExpression>(expression()) : contentNode();
    if (!node)
        return {};
    AttributedString described;
    node->appendAttributedDescription(described, documentLocale());
    const bool literal = node->isResult() || dynamic_cast<const TSExprPercent*>(node.get())
        || (node->isError() && dynamic_cast<const TSExprError*>(node.get())
            && !dynamic_cast<const TSExprFuncNotAvailable*>(node.get())
            && !dynamic_cast<const TSExprWrongNumberOfArguments*>(node.get()));
    if (literal)
        return described;
    AttributedString content(QStringLiteral("="));
    content.append(described);
    return content;
}

// --- Size of the cell's frame

float TSCell::width() const
{
    return m_column ? m_column->width() : 0.0f;
}

float TSCell::height() const
{
    return m_row ? m_row->height() : 0.0f;
}

// --- Text layout

std::unique_ptr<QTextLayout> layoutCellText(TSCell& cell, bool calc, qsizetype length, const QString& text)
{
    TSAttributedString source = cell.attributedString();
    if (!text.isNull())
        source.text = text;
    if (length >= 0 && length < source.text.size())
        source.text.truncate(length);
    const TSStyle* style = cell.style();
    const int alignment = cell.horizontalAlignment();
    const bool wraps = style && style->isAutomaticLineBreak();
    QTextOption option = source.paragraph;
    // Measured right-aligned, the lines' union is as wide as the widest line.
    if (calc && wraps && alignment != TSStyle::Right)
        option.setAlignment(textAlignmentForCode(TSStyle::Right));
    const bool bounded = wraps || alignment == TSStyle::Justified;
    const qreal containerWidth = bounded ? qreal(cell.width()) - 3.0 - (style ? style->horizontalInset() : 0.0f) : UnboundedWidth;
    // An unbounded container places every line at its left edge, and breaks lines only
    // where the text does: a text wider than the finite stand-in width stays one line.
    if (!bounded) {
        option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        option.setWrapMode(QTextOption::NoWrap);
    }

    // The text layout breaks a line only at a line separator: a wrapping cell's own line
    // breaks become separators, one for one, so that its lines do not run together.
    if (wraps)
        for (qsizetype i = 0; i < source.text.size(); ++i) {
            QChar& c = source.text[i];
            if (c == u'\n')
                c = QChar::LineSeparator;
            else if (c == u'\r')
                c = i + 1 < source.text.size() && source.text[i + 1] == u'\n' ? QChar(0x200B) : QChar(QChar::LineSeparator);
        }
    auto layout = std::make_unique<QTextLayout>(source.text, style ? style->font() : QFont(), pointDevice());
    layout->setTextOption(option);
    layout->setFormats(source.formatRanges());
    layout->beginLayout();
    qreal y = 0.0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(std::max<qreal>(containerWidth, 0.0));
        line.setPosition(QPointF(0.0, y));
        y += line.height();
    }
    layout->endLayout();
    return layout;
}

std::unique_ptr<QTextLayout> TSCell::setupTextSystemDataForCalc(bool calc)
{
    return layoutCellText(*this, calc);
}

void TSCell::calcStringLayoutRect()
{
    QRectF r;
    // Text layout needs the GUI font system; without it (command-line tools) nothing is measured.
    const TSTextMeasurer* measurer = TSTextMeasurer::installed();
    const bool canMeasure = measurer || qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    const QString shown = canMeasure ? stringValue() : QString();
    if (!shown.isEmpty()) {
        const int a = horizontalAlignment();
        if (measurer) {
            const bool wraps = m_style && m_style->isAutomaticLineBreak();
            const double wrapWidth = wraps ? double(width()) - 3.0 - (m_style ? m_style->horizontalInset() : 0.0f) : 0.0;
            r = QRectF(QPointF(0.0, 0.0), measurer->textSize(shown, m_style ? m_style->font() : QFont(), wrapWidth));
        } else {
            std::unique_ptr<QTextLayout> layout = setupTextSystemDataForCalc(true);
            QRectF used;
            qreal lastLineHeight = 0.0;
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                const QRectF lineRect(line.naturalTextRect().x(), line.y(), line.naturalTextWidth(), line.height());
                used = i == 0 ? lineRect : used.united(lineRect);
                lastLineHeight = line.height();
            }
            r = used;
            // The last line counts with the style's own font height.
            const float fontHeight = m_style ? m_style->defaultFontHeight() : 0.0f;
            qreal h = r.height() - 1.0;
            if (h != fontHeight && layout->lineCount() > 0)
                h -= lastLineHeight - 1.0 - fontHeight;
            r.setHeight(h);
        }

        const qreal parenthesis = parenthesisRoom();

        const qreal cellWidth = width();
        if (m_style && m_style->isAutomaticLineBreak()) {
            r.moveLeft(a == TSStyle::Center ? 1.5 : 2.0);
        } else if (a == TSStyle::Right) {
            r.setWidth(r.width() + parenthesis);
            r.moveLeft(cellWidth - r.width());
        } else if (a == TSStyle::Left) {
            r.moveLeft(r.x() + parenthesis);
        } else if (a == TSStyle::Center) {
            r.moveLeft(cellWidth * 0.5 - r.width() * 0.5);
        }
    }
    m_stringLayoutValid = true;
    if (r == storedStringLayoutRect())
        return;
    const QRectF old = storedStringLayoutRect();
    extras().stringLayoutRect = r;
    TSSheet* s = sheet();
    if (m_row && m_column && s && s->hasSheetChangedObservers())
        s->postSheetChanged(QStringLiteral("stringLayoutRect"),
                            {{TSUserInfo::Column, objectVariant(m_column)},
                             {TSUserInfo::Row, objectVariant(m_row)},
                             {TSUserInfo::Cell, objectVariant(this)},
                             {QStringLiteral("changeRect"), rectText(old.united(r))}});
}

qreal TSCell::parenthesisRoom() const
{
    // Positives line up with parenthesised negatives.
    auto* numberFormat = m_style ? dynamic_cast<const TSNumberFormatter*>(m_style->format()) : nullptr;
    if (numberFormat && m_objectValue.kind() == TSCellValue::Kind::Number && m_objectValue.numberValue() >= 0.0
        && (numberFormat->negativeFormat() & TSNumberFormatter::NegativeParentheses))
        return QFontMetricsF(m_style->font(), pointDevice()).horizontalAdvance(u')');
    return 0.0;
}

QRectF TSCell::stringLayoutRect()
{
    if (!m_stringLayoutValid)
        calcStringLayoutRect();
    QRectF r = storedStringLayoutRect();
    const qreal left = m_style ? m_style->leftInset() : 0.0;
    const qreal right = m_style ? m_style->rightInset() : 0.0;
    if (left == 0.0 && right == 0.0)
        return r;
    switch (horizontalAlignment()) {
    case TSStyle::Left:
        r.setWidth(r.width() + left);
        break;
    case TSStyle::Right:
        r.moveLeft(r.x() - right);
        r.setWidth(r.width() + right);
        break;
    case TSStyle::Center:
        r.moveLeft(r.x() - right + left);
        break;
    default:
        break;
    }
    return r;
}

QRectF TSCell::cellLayoutRect()
{
    if (!m_stringLayoutValid)
        calcStringLayoutRect();
    return cellLayoutRectAround(storedStringLayoutRect().width(), storedStringLayoutRect().height());
}

float TSCell::layoutHeight()
{
    if (m_stringLayoutValid)
        return float(cellLayoutRect().height());
    const QString shown = stringValue();
    if (!isOneLineText(m_style.get(), shown))
        return float(cellLayoutRect().height());
    return float(layoutRectAround(m_style.get(), isPlaced(), 0.0, oneLineTextHeight(m_style.get(), shown)).height());
}

bool TSCell::hasOneLineText() const
{
    return isOneLineText(m_style.get(), stringValue());
}

// Neither wrapped nor justified, and free of the characters at which a layout may end a
// line (line ends are shown as blanks; other control characters and the Unicode separators
// are left to the layout).
bool TSCell::isOneLineText(const TSStyle* style, const QString& shown)
{
    if (style && (style->isAutomaticLineBreak() || style->horizontalAlignment() == TSStyle::Justified))
        return false;
    for (const QChar c : shown) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\n' && u != u'\r') || u == 0x85 || u == 0x2028 || u == 0x2029)
            return false;
    }
    return true;
}

// What calcStringLayoutRect() finds for one line: a laid-out line counts with the style's
// font height, whatever the line's own height.
qreal TSCell::oneLineTextHeight(const TSStyle* style, const QString& shown)
{
    if (shown.isEmpty())
        return 0.0;
    if (const TSTextMeasurer* measurer = TSTextMeasurer::installed())
        return measurer->textSize(shown, style ? style->font() : QFont(), 0.0).height();
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return 0.0;
    return style ? qreal(style->defaultFontHeight()) : 0.0;
}

float TSCell::plainLayoutHeight(const TSStyle* style, const QString& shown)
{
    return float(layoutRectAround(style, true, 0.0, oneLineTextHeight(style, shown)).height());
}

bool TSCell::isPlaced() const
{
    return m_row && m_column && sheet();
}

QRectF TSCell::cellLayoutRectAround(qreal textWidth, qreal textHeight) const
{
    return layoutRectAround(m_style.get(), isPlaced(), textWidth, textHeight);
}

QRectF TSCell::layoutRectAround(const TSStyle* style, bool placed, qreal textWidth, qreal textHeight)
{
    qreal w = std::trunc(textWidth);
    qreal h = std::trunc(textHeight);
    if (w > 0.0)
        w += 3.0;
    if (h == 0.0 && style)
        h = style->defaultFontHeight();
    // Thick borders take room from the text.
    if (placed && style) {
        if (style->topLine() && style->topLine()->lineType() > 2)
            h += 1.0;
        if (style->bottomLine() && style->bottomLine()->lineType() > 1)
            h += 1.0;
        if (style->leftLine() && style->leftLine()->lineType() > 2)
            w += 1.0;
        if (style->rightLine() && style->rightLine()->lineType() > 1)
            w += 1.0;
    }
    const qreal insetWidth = style ? style->horizontalInset() : 0.0;
    const qreal insetHeight = style ? style->verticalInset() : 0.0;
    return QRectF(0.0, 0.0, w + insetWidth, h + insetHeight);
}

// --- Numbers too wide for their cell

namespace {

// The format of a number format with fewer decimals, made once for each format and count:
// every repaint of a narrow column asks for them again. It keeps its source alive, so that
// no other format is ever taken for it.
const TSFormatter* withDecimals(const TSNumberFormatter* format, int decimals)
{
    struct Made {
        Ref<const TSFormatter> source;
        Ref<TSFormatter> format;
    };
    thread_local QHash<QPair<const TSFormatter*, int>, Made> made;
    const QPair<const TSFormatter*, int> key(format, decimals);
    if (const auto found = made.constFind(key); found != made.constEnd())
        return found->format.get();
    if (made.size() >= 256)
        made.clear();
    Ref<TSFormatter> fewer = format->copy();
    static_cast<TSNumberFormatter*>(fewer.get())->setDecimals(decimals);
    return made.insert(key, Made{Ref<const TSFormatter>(format), fewer})->format.get();
}

} // namespace

qreal TSCell::oneLineTextWidth(const QString& text)
{
    const QFont font = m_style ? m_style->font() : QFont();
    if (const TSTextMeasurer* measurer = TSTextMeasurer::installed())
        return measurer->textSize(text, font, 0.0).width();
    // One font over the whole text: its advance is the laid-out line's width.
    return QFontMetricsF(font, pointDevice()).horizontalAdvance(text);
}

QString TSCell::fittedNumberText(qreal width)
{
    const TSCellValue::Kind kind = m_objectValue.kind();
    if (kind != TSCellValue::Kind::Number && kind != TSCellValue::Kind::Date)
        return QString();
    const QString shown = stringValue();
    const qreal needed = stringLayoutRect().width();
    if (shown.isEmpty() || needed <= width)
        return QString();
    // Every repaint of a narrow column asks again.
    Extras& kept = extras();
    if (kept.fitted && kept.fitted->width == width && kept.fitted->needed == needed)
        return kept.fitted->text;
    QString fitted = fittingText(shown, needed, width);
    kept.fitted = std::make_unique<Extras::Fitted>(Extras::Fitted{width, needed, fitted});
    return fitted;
}

QString TSCell::fittingText(const QString& shown, qreal needed, qreal width)
{
    const TSCellValue::Kind kind = m_objectValue.kind();
    // Insets and the room of a parenthesis stay what they are for the display text.
    const qreal around = std::max(0.0, needed - oneLineTextWidth(shown));
    const auto fits = [&](const QString& text) { return oneLineTextWidth(text) + around <= width; };

    // Fewer decimals, only where the format gave the text shown (a loader may have kept
    // another one).
    const TSFormatter* format = m_style ? m_style->format() : nullptr;
    if (kind == TSCellValue::Kind::Number && format) {
        const double value = m_objectValue.numberValue();
        if (format->stringWithDouble(value, dateOffset(), documentLocale()) == shown) {
            if (format->isStandardKind()) {
                const auto* standard = static_cast<const TSStandardFormatter*>(format);
                QString previous = shown;
                for (int digits = 8; digits >= 0; --digits) {
                    const QString text = standard->stringWithDouble(value, digits);
                    if (text == previous)
                        continue;
                    previous = text;
                    if (fits(text))
                        return text;
                }
            } else if (format->isNumberKind()) {
                const auto* number = static_cast<const TSNumberFormatter*>(format);
                for (int decimals = std::min(number->decimals(), 30) - 1; decimals >= 0; --decimals) {
                    const QString text = withDecimals(number, decimals)->stringWithDouble(value, dateOffset(), documentLocale());
                    if (fits(text))
                        return text;
                }
            }
        }
    }
    const qreal mark = oneLineTextWidth(QStringLiteral("#"));
    const int count = mark > 0.0 ? int(std::floor((width - around) / mark)) : 1;
    QString marks(std::max(count, 1), u'#');
    while (marks.size() > 1 && !fits(marks))
        marks.chop(1);
    return marks;
}
