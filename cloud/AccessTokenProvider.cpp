#include "AccessTokenProvider.h"

namespace {
// Only touched on the main thread, like every request.
std::shared_ptr<AccessTokenProvider>& slot()
{
    static std::shared_ptr<AccessTokenProvider> provider;
    return provider;
}
} // namespace

void AccessTokenProvider::install(std::shared_ptr<AccessTokenProvider> provider)
{
    slot() = std::move(provider);
}

std::shared_ptr<AccessTokenProvider> AccessTokenProvider::installed()
{
    return slot();
}
