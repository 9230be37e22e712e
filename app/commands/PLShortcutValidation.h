#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class PLDocument;
class QAction;
class QTimer;

// Brings a document window's menu items up to date while the menus are closed, so that their
// shortcuts follow the selection: one pass per turn of the event loop, however many changes
// it brought, and at once when a key comes before that pass. Keys that queue up while the
// program is busy all arrive in one turn: the selection a key made must decide whether the
// next key's command applies, not the one the last pass saw.
class PLShortcutValidation : public QObject {
public:
    PLShortcutValidation(const QHash<QString, QAction*>& actions, PLDocument* document, QObject* parent);

    // The selection or the document changed: the items are out of date until the next pass.
    void markStale();
    bool isStale() const { return m_stale; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void validate();

    QHash<QString, QAction*> m_actions;
    QPointer<PLDocument> m_document;
    QTimer* m_pending;
    bool m_stale = false;
};
