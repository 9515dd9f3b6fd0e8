/*
 * Checks that after Launcher::initialize the two transformers can be looked up by name while an
 * unknown name gives null, and that each turns a driver value into the text "1" or "0". Only the
 * exact text "SQLite" gives "1" from the path transformer, and the negating one always gives the
 * opposite. Both give QString values and cannot be reversed.
 */
#include "app/Launcher.h"
#include "app/Transformers.h"
#include "platform/core/ValueTransformer.h"

#include <gtest/gtest.h>

namespace {

using platform::ValueTransformer;

TEST(Transformers, AreRegisteredByNameAtClassInitialisationAndGiveTextByDriver)
{
    // The name lookups below rely on this call having registered both transformers.
    Launcher::initialize();
    const auto path = ValueTransformer::valueTransformerForName(QStringLiteral("GetPathTransformer"));
    const auto negate = ValueTransformer::valueTransformerForName(QStringLiteral("GetPathNegateTransformer"));
    ASSERT_NE(path, nullptr);
    ASSERT_NE(negate, nullptr);
    EXPECT_EQ(ValueTransformer::valueTransformerForName(QStringLiteral("NoSuchTransformer")), nullptr);

    // Case matters here: "sqlite" in lower case counts as another driver, and an empty string and
    // an invalid QVariant both fall on the "0" side of the path transformer.
    const struct {
        QVariant driver;
        const char* path;
        const char* negate;
    } cases[] = {
        {QStringLiteral("SQLite"), "1", "0"}, {QStringLiteral("MySQL"), "0", "1"},
        {QStringLiteral("PostgreSQL"), "0", "1"}, {QStringLiteral("sqlite"), "0", "1"},
        {QString(), "0", "1"},  {QVariant(), "0", "1"},
    };
    for (const auto& each : cases) {
        const std::string name = each.driver.toString().toStdString();
        EXPECT_EQ(path->transformedValue(each.driver), QVariant(QString::fromLatin1(each.path))) << name;
        EXPECT_EQ(negate->transformedValue(each.driver), QVariant(QString::fromLatin1(each.negate))) << name;
    }
    for (const auto& transformer : {path, negate}) {
        EXPECT_EQ(transformer->transformedValueClass(), QMetaType::fromType<QString>());
        EXPECT_FALSE(transformer->allowsReverseTransformation());
        EXPECT_FALSE(transformer->reverseTransformedValue(QStringLiteral("1")).isValid());
    }
}

} // namespace
