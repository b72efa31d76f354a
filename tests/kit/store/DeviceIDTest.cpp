#include "kit/store/DeviceID.h"
#include "kit/store/SharedStore.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

TEST(DeviceID, CreatedOnceAndPersists)
{
    const QString id = DeviceID::current();
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"))
            .match(id)
            .hasMatch())
        << id.toStdString();
    EXPECT_EQ(DeviceID::current(), id);
    SharedStore::resetForTesting(); // as a new process would
    EXPECT_EQ(DeviceID::current(), id);
}
