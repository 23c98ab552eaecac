#include <gtest/gtest.h>

#include <QHash>
#include <QLineEdit>

#include "ui/base/field_binder.h"

// Text the stored files cannot hold is refused as it is typed or pasted, naming the character
// and the field; the field keeps its value and the widget shows it again.
TEST(FieldBinderTest, TextTheFilesCannotHoldIsRefusedAtEntry) {
    QHash<QString, QVariant> record{{QStringLiteral("NAME"), QStringLiteral("SMITH")}};
    FieldBinder binder([&](const QString& c) { return record.value(c); },
                       [&](const QString& c, const QVariant& v) { record.insert(c, v); });
    QLineEdit edit;
    binder.bindText(QStringLiteral("NAME"), &edit);
    QStringList shown;
    binder.setRefusalHandler([&](QWidget* w, const QString& m) {
        EXPECT_EQ(w, &edit);
        shown << m;
    });
    binder.load();

    edit.setText(QStringLiteral("PE\u00d1A"));
    EXPECT_EQ(record.value(QStringLiteral("NAME")).toString(), QStringLiteral("PE\u00d1A"));
    EXPECT_TRUE(shown.isEmpty());

    edit.setText(QStringLiteral("\u0141UKASZ"));
    EXPECT_EQ(record.value(QStringLiteral("NAME")).toString(), QStringLiteral("PE\u00d1A"));
    EXPECT_EQ(edit.text(), QStringLiteral("PE\u00d1A"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith(QStringLiteral("The character \"\u0141\" in NAME cannot be kept")))
        << shown.first().toStdString();
    EXPECT_EQ(binder.lastRefusal(), shown.first());
}
