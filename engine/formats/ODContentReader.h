#pragma once

#include "ODContentEvent.h"
#include "ODHandoffQueue.h"
#include "TSXMLLoader.h"

#include <QByteArray>

#include <thread>

// Reads "content.xml" while the caller builds the workbook from the events: one thread
// inflates the member, another parses it and reads its rows, so that the caller only fills
// cells and never waits for rows it has not reached. The reader decides alone which text is
// kept and which elements leave the tree, by the structure of the file, so that it never
// waits for the caller either.
class ODContentReader : private TSXMLStreamHandler {
public:
    using Sink = ODContentSink;
    using Source = ODContentSource;

    // Starts reading at once.
    explicit ODContentReader(Source source);
    // Stops the reading (when not finished) and waits for its threads.
    ~ODContentReader() override;
    ODContentReader(const ODContentReader&) = delete;
    ODContentReader& operator=(const ODContentReader&) = delete;

    // Replaces `events` with the next events in order, waiting for them; false once the
    // reading has ended and every event has been handed out.
    bool next(std::vector<ODContentEvent>& events);
    // After next() answered false: whether the member was read to its end as well-formed XML.
    bool succeeded() const;
    // After next() answered false: why a well-formed member was refused (the readers' error
    // dictionary); empty unless it was.
    const QVariantMap& refusal() const { return m_refusal; }
    // The caller gives up: the reading stops as soon as it can and fails.
    void stop();

private:
    void inflate();
    void run();
    void add(ODContentEvent::Kind kind, Ref<TSXMLElement> element = nullptr);
    void publish();
    void stopIfAsked() const;

    void elementStarted(TSXMLElement* element, const std::vector<TSXMLElement*>& open) override;
    bool keepsText(const TSXMLElement* element, const std::vector<TSXMLElement*>& open) override;
    bool readsContent(const TSXMLElement* element, const std::vector<TSXMLElement*>& open) override;
    bool contentStarted(const TSXMLRawElement& element) override;
    void contentText(const QString& text) override;
    void contentEnded() override;
    bool elementEnded(TSXMLElement* element, const std::vector<TSXMLElement*>& open, float progress) override;
    bool inTable(const std::vector<TSXMLElement*>& open, bool rows) const;

    Source m_source;
    std::thread m_thread;
    std::thread m_inflater;

    // The inflated bytes on their way to the parse, and the events on their way to the caller.
    struct Piece {
        QByteArray bytes;
        float progress = 0.0f;
    };
    ODHandoffQueue<Piece> m_pieces;
    ODHandoffQueue<std::vector<ODContentEvent>> m_batches;

    // The reading thread's own state.
    std::vector<ODContentEvent> m_pending;
    float m_progress = 0.0f;
    Ref<TSXMLElement> m_automaticStyles;
    QVariantMap m_refusal;
    bool m_spreadsheetBegun = false;
    TSXMLElement* m_table = nullptr;
    // The row being read, and what each element open inside it is to the row's cells.
    enum class Frame : unsigned char { Cell, Text, Note, NoteText, Skipped };
    ODRowRecord m_row;
    std::vector<Frame> m_frames;
    ODCellRun* m_cell = nullptr;
};
