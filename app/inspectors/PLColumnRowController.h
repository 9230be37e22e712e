#pragma once

#include "PLBasisController.h"

#include <QFont>
#include <QList>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <optional>

class PLCommentProxy;
class PLLengthField;
class QCheckBox;
class QLabel;

class QPushButton;

// The Column/Row/Cell pane: the width of the selected columns, the height and automatic
// height of the selected rows, and the lock flag, merging and comments of the selected
// cells. Every change goes through the current document's commands.
class PLColumnRowController : public PLBasisController {
    Q_OBJECT
public:
    PLColumnRowController();
    ~PLColumnRowController() override;

    QString label() const override;
    QIcon image() const override;
    QObject* content() override;
    void updateContent() override;
    void activate() override;
    int maxHeight() const override;
    void close() override;

    // --- Bound properties (points)
    // The width all selected columns share; nothing when they differ or there are none.
    std::optional<float> columnWidth() const;
    void setColumnWidth(float points);
    std::optional<float> rowHeight() const;
    void setRowHeight(float points);
    // The printable width and height of the sheet's page: the fields' upper limits.
    float maxColumnWidth() const;
    float maxRowHeight() const;
    // 1 or 0 when the rows agree, -1 when they differ, 0 without rows.
    int isAutomaticRowHeight() const;
    void setAutomaticRowHeight(int state);
    // The same over the lock flags met among the selected cells.
    int isLocked() const;
    void setLocked(int state);
    QFont commentFont() const;

    // One proxy per distinct comment text, all of them selected; none without comments.
    void setComments(const std::optional<QStringList>& comments);
    const QList<std::shared_ptr<PLCommentProxy>>& commentProxies() const { return m_proxies; }
    // The comment text view was edited: every selected proxy takes the text.
    void commentEdited(const QString& text);
    void mergeCells();
    void splitMergedCells();
    void measurementUnitsChanged();

    PLLengthField* widthField() const { return m_width; }
    PLLengthField* heightField() const { return m_height; }
    QCheckBox* automaticHeightButton() const { return m_automaticHeight; }
    QCheckBox* lockedButton() const { return m_locked; }
    QPlainTextEdit* commentView() const { return m_comment; }
    QPushButton* mergeButton() const { return m_merge; }
    QPushButton* splitButton() const { return m_split; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setFormatter();
    void showComment();
    static int moveOn(QCheckBox* button, int state);

    PLLengthField* m_width = nullptr;
    PLLengthField* m_height = nullptr;
    QCheckBox* m_automaticHeight = nullptr;
    QCheckBox* m_locked = nullptr;
    QPointer<QPlainTextEdit> m_comment;
    QPushButton* m_merge = nullptr;
    QPushButton* m_split = nullptr;
    QList<std::shared_ptr<PLCommentProxy>> m_proxies;
    QString m_shownComment;
    QMetaObject::Connection m_contextConnection;
    bool m_closed = false;
};
