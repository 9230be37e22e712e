/*
 * Stands in for the AppleWorks application where there is none, answering each request at once
 * with the interface's "none" or "failed" value.
 */
#include "AppleWorksHost.h"

namespace {

class AbsentAppleWorks final : public AppleWorksHost {
public:
    bool hasApplication(const QString&) override { return false; }
    QString defaultApplicationForFile(const QString&) override { return {}; }
    std::optional<QString> open(const QString&, const QString&) override { return std::nullopt; }
    // An empty list would count as an answer, so failure must be nullopt.
    Answer widths(const QString&, const QString&) override { return std::nullopt; }
    Answer heights(const QString&, const QString&) override { return std::nullopt; }
    Answer columnProperty(const QString&, const QString&, int, const QString&) override { return std::nullopt; }
    Answer wrapGrid(const QString&, const QString&) override { return std::nullopt; }
    Answer formulaGrid(const QString&, const QString&) override { return std::nullopt; }
    // Nothing to release, since open() never gives a reference.
    void close(const QString&, const QString&) override {}
};

} // namespace

AppleWorksHost& AppleWorksHost::system()
{
    // Built on the first call and shared by all callers, who must not delete it.
    static AbsentAppleWorks host;
    return host;
}
