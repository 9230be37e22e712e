#pragma once

#include "PLBasisController.h"
#include "RefCounted.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QSizeF>
#include <optional>

class PLColorWell;
class PLColumnIDFormatter;
class PLLengthField;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TSGraphicObject;
class TSSheet;

// The Sheet pane: the current sheet's print settings (margins, scale, printed grid,
// repeated rows and columns, page numbering, mirrored pages), its comment, and a list of
// its graphics that selects what the sheet view selects. Margins, scale, numbering,
// mirroring and the comment are changed here with their own undo; the grid and the repeated
// ranges go through the document's print commands.
class PLSheetController : public PLBasisController {
    Q_OBJECT
public:
    enum Margin { Top, Bottom, Left, Right, Header, Footer, MarginCount };

    PLSheetController();
    ~PLSheetController() override;

    QString label() const override;
    QIcon image() const override;
    QObject* content() override;
    void updateContent() override;
    void activate() override;
    int maxHeight() const override;
    void close() override;

    // --- Bound properties (lengths in points)
    std::optional<QSizeF> paperSize() const;
    float margin(Margin which) const;
    void setMargin(Margin which, float points);
    // Percent; nothing without a sheet.
    std::optional<float> scale() const;
    void setScale(float percent);
    // The printed grid's line style, 0 for none, and its colour.
    int gridLine() const;
    void setGridLine(int style);
    QColor gridColor() const;
    void setGridColor(const QColor& color);
    // 1-based rows and columns repeated on every page; 0 for none.
    int repeatRowsFrom() const;
    int repeatRowsTo() const;
    void setRepeatRowsFrom(int from);
    void setRepeatRowsTo(int to);
    int repeatColumnsFrom() const;
    int repeatColumnsTo() const;
    void setRepeatColumnsFrom(int from);
    void setRepeatColumnsTo(int to);
    // 0 continues the previous sheet's numbering, 1 starts at startPageNumber; -1 without a sheet.
    int pageNumbers() const;
    void setPageNumbers(int choice);
    int startPageNumber() const;
    void setStartPageNumber(int number);
    bool isStartPageNumberEnabled() const { return pageNumbers() == 1; }
    bool isHorizontallyFlipped() const;
    void setHorizontallyFlipped(bool flipped);
    QString comments() const;
    void setComments(const QString& text);
    // The user chose these rows of the graphics list: the sheet view selects them.
    void graphicsTableSelectionChanged();

    // The grid styles offered after "None", in menu order.
    static const QList<int>& gridStyles();

    QTabWidget* tabView() const { return m_tabs; }
    PLLengthField* marginField(Margin which) const { return m_margins[which]; }
    QSpinBox* scaleField() const { return m_scale; }
    QComboBox* gridTypeButton() const { return m_gridType; }
    PLColorWell* gridColorWell() const { return m_gridColor; }
    QSpinBox* repeatRowFromField() const { return m_rowsFrom; }
    QSpinBox* repeatRowToField() const { return m_rowsTo; }
    QLineEdit* repeatColumnFromField() const { return m_columnsFrom; }
    QLineEdit* repeatColumnToField() const { return m_columnsTo; }
    QRadioButton* continuePageNumbersButton() const { return m_continueNumbers; }
    QRadioButton* startPageNumbersButton() const { return m_startNumbers; }
    QSpinBox* startPageNumberField() const { return m_startNumber; }
    QCheckBox* flippedButton() const { return m_flipped; }
    QPlainTextEdit* commentView() const { return m_comment; }
    QListWidget* graphicsTable() const { return m_graphicsTable; }
    QPushButton* pageSetupButton() const { return m_pageSetup; }
    QLabel* paperSizeField() const { return m_paperSize; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setFormatter();
    void updateInspectorWithSheet(TSSheet* sheet);
    void selectCurrentGraphics();
    void fillGraphicsTable();
    void showComment();
    void commitColumnField(QLineEdit* field, bool from);
    // After a change the sheet does not announce: every observer of "sheet" reads again.
    void reannounceSheet();

    QTabWidget* m_tabs = nullptr;
    QLabel* m_paperSize = nullptr;
    QPushButton* m_pageSetup = nullptr;
    PLLengthField* m_margins[MarginCount] = {};
    QSpinBox* m_scale = nullptr;
    QComboBox* m_gridType = nullptr;
    PLColorWell* m_gridColor = nullptr;
    QSpinBox* m_rowsFrom = nullptr;
    QSpinBox* m_rowsTo = nullptr;
    QLineEdit* m_columnsFrom = nullptr;
    QLineEdit* m_columnsTo = nullptr;
    PLColumnIDFormatter* m_columnFormatter = nullptr;
    QRadioButton* m_continueNumbers = nullptr;
    QRadioButton* m_startNumbers = nullptr;
    QSpinBox* m_startNumber = nullptr;
    QCheckBox* m_flipped = nullptr;
    QPointer<QPlainTextEdit> m_comment;
    QListWidget* m_graphicsTable = nullptr;
    QColor m_lastGridColor = Qt::black;
    Ref<TSSheet> m_currentSheet;
    QList<Ref<TSGraphicObject>> m_listed;
    QString m_shownComment;
    QMetaObject::Connection m_contextConnection;
    bool m_updateSelection = false;
    bool m_refreshing = false;
    bool m_closed = false;
};
