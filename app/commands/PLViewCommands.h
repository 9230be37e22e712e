#pragma once

#include <QObject>
#include <QPointer>

class PLCommandRegistry;
class PLDocument;

// The commands that change how the active sheet is shown, not what it holds: the zoom ladder,
// the zoom pop-up's scales, the grid, page-break and page-layout toggles. One per document,
// made on first use.
class PLViewCommands : public QObject {
    Q_OBJECT
public:
    static PLViewCommands* of(PLDocument* document);
    // The View menu: the toggles, the zoom, the panes, recalculation and the warnings panel.
    static void registerCommands(PLCommandRegistry& registry);

    // The fixed ladder: the next step above or below a scale. Scales beyond 3.0 stay on zoom
    // in; at or below 0.5 zoom out keeps them, but never lets them stay below 0.25.
    static float zoomInFrom(float scale);
    static float zoomOutFrom(float scale);

    void zoomIn();
    void zoomOut();
    void zoomActualSize();
    // The pop-up's item tag is the scale times 1000.
    void changeZoom(int tag);
    // Remembered per sheet in the active pane, shown by the active scroll view.
    void setScaleFactor(float scale);
    float scaleFactor() const;

    void toggleGrid();
    void togglePageBreaks();
    // Normal and page layout; the top-left visible cell stays at the top left.
    void toggleView();

private:
    explicit PLViewCommands(PLDocument* document);
    QPointer<PLDocument> m_document;
};
