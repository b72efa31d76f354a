#include "kit/store/DeviceID.h"

#include "kit/store/SharedStore.h"

#include <QUuid>

namespace DeviceID {

QString current()
{
    // One batch: two threads finding the key empty at once must not each store their own.
    return SharedStore::store().batch([] {
        const auto stored = SharedStore::value(SharedStore::Key::deviceID);
        if (stored && !stored->isEmpty())
            return *stored;
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        SharedStore::setValue(SharedStore::Key::deviceID, id);
        return id;
    });
}

} // namespace DeviceID
