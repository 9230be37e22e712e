#pragma once

class PLDocument;

// The shared context the inspector windows show: the current document and what is
// selected in it. The inspector panes come later; the application already keeps the
// context current and clears it when no document is left.
class PLInspectorController {
public:
    static PLInspectorController& sharedInstance();

    PLDocument* currentDocument() const { return m_currentDocument; }
    void setCurrentDocument(PLDocument* document) { m_currentDocument = document; }
    // Every context key back to nothing.
    void clear();

private:
    PLInspectorController() = default;
    PLDocument* m_currentDocument = nullptr;
};
