#include "TSReferenceFactory.h"

#include <atomic>

namespace {
std::atomic<TSReferenceFactory*> installedFactory{nullptr};
}

TSReferenceFactory::~TSReferenceFactory() = default;

TSReferenceFactory* TSReferenceFactory::defaultFactory()
{
    return installedFactory.load(std::memory_order_acquire);
}

void TSReferenceFactory::setDefaultFactory(TSReferenceFactory* factory)
{
    installedFactory.store(factory, std::memory_order_release);
}
