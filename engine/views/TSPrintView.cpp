#include "TSPrintView.h"

#include "PrintInfo.h"
#include "TSDocument.h"
#include "TSPrintPass.h"
#include "TSPrintViewDelegate.h"
#include "TSViewDataSource.h"

#include <QFileInfo>
#include <QPainter>
#include <cmath>

namespace {

const QString HorizontallyFlipped = QStringLiteral("HorizontallyFlipped");

} // namespace

const PrintInfo& TSPrintView::pageSetupOf(const TSViewDataSource* source)
{
    if (const PrintInfo* info = source ? source->printInfo() : nullptr)
        return *info;
    static const Ref<PrintInfo> defaults = makeRef<PrintInfo>();
    return *defaults;
}

TSPrintView::TSPrintView(TSViewDataSource* sheet) : m_pass(std::make_unique<TSPrintPass>())
{
    setHasRowHeader(false);
    setDataSource(sheet);
    setMode(1);
    // The page geometry follows print() only from here: the base view's own set-up ran
    // before this view existed.
    layout();
}

TSPrintView::~TSPrintView() = default;

void TSPrintView::setDataSource(TSViewDataSource* source)
{
    TSView::setDataSource(source);
    m_printScaleFactor = pageSetupOf(dataSource()).scaleFactor();
}

void TSPrintView::layout()
{
    TSView::layout();
    m_figures.reset();
    TSViewDataSource* source = dataSource();
    m_printPages = source ? TSSizeF::fromQt(source->pagesSizeToPrint()) : TSSizeF{};
    const QSizeF paper = pageSetupOf(source).paperSize();
    m_printMaxSize = {float(paper.width()) * m_printPages.width, float(paper.height()) * m_printPages.height};
}

TSSizeF TSPrintView::boundsSizeToPrint() const
{
    return {m_printMaxSize.width / m_printScaleFactor, m_printMaxSize.height / m_printScaleFactor};
}

bool TSPrintView::knowsPageRange(int* location, int* length)
{
    const int count = std::max(0, int(m_printPages.width) * int(m_printPages.height));
    if (location)
        *location = 1;
    if (length)
        *length = count;
    if (m_delegate)
        m_delegate->printViewPageRange(1, count);
    return true;
}

TSRectF TSPrintView::rectForPage(int page, TSSizeF paper)
{
    float x = 0.0f;
    float y = 0.0f;
    if (page > 1) {
        const int down = std::max(1, int(m_printPages.height));
        const int column = (page - 1) / down;
        const int row = (page - 1) - down * column;
        // Whole points at every step, as the page layout places its pages.
        for (int i = 0; i < column; ++i)
            x = std::trunc(x + paper.width);
        for (int i = 0; i < row; ++i)
            y = std::trunc(y + paper.height);
    }
    return {x, y, paper.width, paper.height};
}

TSRectF TSPrintView::rectForPage(int page)
{
    const TSRectF rect = rectForPage(page, TSSizeF::fromQt(pageSetupOf(dataSource()).scaledPaperSize()));
    if (m_delegate)
        m_delegate->printViewRectForPage(page);
    return rect;
}

QString TSPrintView::documentTitle(const TSViewDataSource* source)
{
    const TSDocument* document = source ? source->document() : nullptr;
    QString path = document ? document->documentPath() : QString();
    // A package is a folder: its path may end in a separator.
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    const QString name = QFileInfo(path).fileName();
    if (name.isEmpty())
        return QStringLiteral("Untitled");
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

QString TSPrintView::printJobTitle() const
{
    const TSViewDataSource* source = dataSource();
    return QStringLiteral("%1 (%2)").arg(documentTitle(source), source ? source->name() : QString());
}

void TSPrintView::drawRect(QPainter& painter, TSRectF rect)
{
    const TSRectF snapped{std::trunc(rect.x + 0.1f), std::trunc(rect.y + 0.1f), std::trunc(rect.width + 0.1f),
                          std::trunc(rect.height + 0.1f)};
    const PrintInfo& setup = pageSetupOf(dataSource());
    if (!setup.value(HorizontallyFlipped).toBool()) {
        TSView::drawRect(painter, snapped);
        return;
    }
    // Mirrored within the page: u goes to 2 x0 + paper width - u, y stays.
    const float paperWidth = float(setup.scaledPaperSize().width());
    painter.save();
    painter.translate(snapped.x + paperWidth, -snapped.y);
    painter.scale(-1.0, 1.0);
    painter.translate(-snapped.x, snapped.y);
    TSView::drawRect(painter, snapped);
    painter.restore();
}

void TSPrintView::drawRectLayout(QPainter& painter, const TSRectF& rect)
{
    if (!dataSource())
        return;
    // Drawing measures cells as it goes, which the sheet takes for news that may move what
    // prints: asked on every page, these figures would scan the sheet on every page.
    if (!m_figures)
        m_figures = TSPageLayoutDrawing::jobFigures(*dataSource());
    TSPageLayoutDrawing::drawRectLayout(painter, *this, rect, &*m_figures);
}
