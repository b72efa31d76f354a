#include "ProxyOptions.h"

#include "AccessTokenProvider.h"
#include "Backend.h"
#include "QuotaPayload.h"

#include "kit/store/DeviceID.h"
#include "kit/store/SharedStore.h"
#include "kit/store/UserWords.h"

// Reads the app's current settings into one ProxyOptions. The device id and the quota sink are
// functions, so the id is read only when a request goes out and each reported allowance goes
// through QuotaPayload::apply.
ProxyOptions ProxyOptions::fromStore()
{
    ProxyOptions options;
    options.backend = Backend::endpoint();
    options.quality = SharedStore::transcriptionQuality();
    options.languages = SharedStore::languageCodesForCloud();
    options.english = SharedStore::englishAllowed();
    // The whole dictionary; ProxyService trims it to ChunkEncoding::maxPhrases when it builds
    // chunk settings.
    options.phrases = UserWords::load().dictionary;
    options.deviceID = [] { return DeviceID::current(); };
    options.tokens = AccessTokenProvider::installed();
    options.quotaReported = [](const QuotaPayload& quota) { quota.apply(); };
    return options;
}
