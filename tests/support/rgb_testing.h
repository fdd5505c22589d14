/*
 * Test helpers for RGB: channel-wise equality, a QTest::toString specialization so failures print
 * the channels, a COMPARE_RGB macro, and a metatype declaration so RGB values can sit in
 * data-driven test rows.
 */
#pragma once

#include "pixel/rgb.h"

#include <QtTest>

// RGB has no equality of its own; tests compare the three channels.
inline bool sameRGB(zaz::RGB a, zaz::RGB b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

namespace QTest {
template <> inline char *toString(const zaz::RGB &c)
{
    // qstrdup gives QTest a heap copy, which QTest deletes after printing.
    return qstrdup(QByteArray::number(c.r) + ", " + QByteArray::number(c.g) + ", " + QByteArray::number(c.b));
}
} // namespace QTest

// Evaluates each argument once and fails the test with the actual expression's text and both
// values; the do-while(false) lets it stand as one statement.
#define COMPARE_RGB(actual, expected)                                                                                  \
    do {                                                                                                               \
        const zaz::RGB a_ = (actual);                                                                                  \
        const zaz::RGB e_ = (expected);                                                                                \
        if (!sameRGB(a_, e_))                                                                                          \
            QFAIL(qPrintable(                                                                                          \
                QStringLiteral("%1 is (%2), expected (%3)").arg(#actual, QTest::toString(a_), QTest::toString(e_))));  \
    } while (false)

Q_DECLARE_METATYPE(zaz::RGB)
