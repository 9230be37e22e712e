#pragma once

class PLLiveLink;

// What a live-link service tells the one that opened a link.
class PLLiveLinkClient {
public:
    // The source program sent an edit: it lies on the link's pasteboard.
    virtual void linkServerDidSendEdit(PLLiveLink* link) = 0;
    // The source program closed the link.
    virtual void linkDidClose(PLLiveLink* link) = 0;

protected:
    ~PLLiveLinkClient() = default;
};
