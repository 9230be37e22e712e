#include "RefCounted.h"
#include "TSColumn.h"
#include "TSLoaderProtocol.h"
#include "TSRow.h"
#include "TSSheet.h"

#include <gtest/gtest.h>

TEST(TSLoaderProtocol, DictionaryShapes)
{
    EXPECT_EQ(TSLoaderProtocol::errorWithReason(QStringLiteral("It is heavily damaged!")),
              QVariantMap({{"reason", "It is heavily damaged!"}}));
    EXPECT_EQ(TSLoaderProtocol::errorWithReason(QStringLiteral("Unknown error!"),
                                                QStringLiteral("Please contact the Plenar support.")),
              QVariantMap({{"reason", "Unknown error!"}, {"detail", "Please contact the Plenar support."}}));
    EXPECT_EQ(TSLoaderProtocol::warningWithReason(QStringLiteral("The code page 01B5 for text encoding is not supported."),
                                                  QStringLiteral("Using installation-specific encoding instead.")),
              QVariantMap({{"reason", "The code page 01B5 for text encoding is not supported."},
                           {"solution", "Using installation-specific encoding instead."}}));
    EXPECT_EQ(TSLoaderProtocol::warningWithMessage(QStringLiteral("Unsupported function (%@)."), {QStringLiteral("DGET")}),
              QVariantMap({{"message", "Unsupported function (%@)."}, {"arguments", QVariantList{"DGET"}}}));
    EXPECT_FALSE(TSLoaderProtocol::warningWithMessage(QStringLiteral("Plain.")).contains(QStringLiteral("arguments")));
}

TEST(TSLoaderProtocol, DescriptionsFillTheirPlaceholder)
{
    const QString message = QStringLiteral("Reference to merged cell (%@) fixed. Please check whether the result is as expected!");
    EXPECT_EQ(TSLoaderProtocol::descriptionForWarning(TSLoaderProtocol::warningWithMessage(message, {QStringLiteral("B2")})),
              QStringLiteral("Reference to merged cell (B2) fixed. Please check whether the result is as expected!"));
    // Without arguments, or with more than one, the message stays as it is.
    EXPECT_EQ(TSLoaderProtocol::descriptionForWarning(TSLoaderProtocol::warningWithMessage(message)), message);
    EXPECT_EQ(TSLoaderProtocol::descriptionForWarning(
                  TSLoaderProtocol::warningWithMessage(message, {QStringLiteral("a"), QStringLiteral("b")})),
              message);
    // The translation comes first and is then filled.
    const auto german = [](const QString&) { return QStringLiteral("Nicht unterstützte Funktion (%@)."); };
    EXPECT_EQ(TSLoaderProtocol::descriptionForWarning(
                  TSLoaderProtocol::warningWithMessage(QStringLiteral("Unsupported function (%@)."), {QStringLiteral("DGET")}),
                  german),
              QStringLiteral("Nicht unterstützte Funktion (DGET)."));
}

TEST(TSLoaderProtocol, Locations)
{
    auto sheet = makeRef<TSSheet>(QStringLiteral("Data"));
    auto column = makeRef<TSColumn>();
    column->setIndex(2);
    auto row = makeRef<TSRow>();
    row->setIndex(4);
    EXPECT_EQ(TSLoaderProtocol::locationForWarning(sheet.get(), column.get(), row.get()), QStringLiteral("Data!C5"));
    EXPECT_EQ(TSLoaderProtocol::locationForWarning(nullptr, column.get(), row.get()), QStringLiteral("C5"));
    EXPECT_TRUE(TSLoaderProtocol::locationForWarning(sheet.get(), nullptr, row.get()).isEmpty());
    EXPECT_TRUE(TSLoaderProtocol::locationForWarning(sheet.get(), column.get(), nullptr).isEmpty());
    sheet->close();
}

TEST(TSLoaderProtocol, ADelegateAnswersWhatItImplements)
{
    struct ProgressOnly : TSLoaderProtocol {
        std::vector<float> values;
        void setProgress(float progress) override { values.push_back(progress); }
    } delegate;
    TSLoaderProtocol& protocol = delegate;
    protocol.setProgress(0.25f);
    protocol.openDocumentWarning(TSLoaderProtocol::warningWithReason(QStringLiteral("r"), QStringLiteral("s")));
    protocol.openDocumentWarningSheet(TSLoaderProtocol::warningWithMessage(QStringLiteral("m")), nullptr, nullptr, nullptr);
    EXPECT_EQ(delegate.values, std::vector<float>{0.25f});
}
