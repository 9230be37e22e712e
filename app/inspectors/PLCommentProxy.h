#pragma once

#include <QPointer>
#include <QString>
#include <memory>

class PLDocument;

// One comment text of the selected cells as the Column/Row/Cell pane edits it: a new text
// goes to the document, which sets it on every selected cell. Making and freeing a proxy
// sends nothing.
class PLCommentProxy {
public:
    static std::shared_ptr<PLCommentProxy> commentProxyWithComment(const QString& comment, PLDocument* document);
    ~PLCommentProxy();

    const QString& comment() const { return m_comment; }
    // A text equal to the one held changes nothing and sends nothing.
    void setComment(const QString& comment);
    PLDocument* document() const { return m_document; }
    void setDocument(PLDocument* document) { m_document = document; }

private:
    PLCommentProxy() = default;

    QString m_comment;
    QPointer<PLDocument> m_document;
};
