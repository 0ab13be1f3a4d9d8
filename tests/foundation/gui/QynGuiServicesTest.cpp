#include "foundation/gui/QynGuiServices.h"
#include "foundation/QynDialog.h"
#include "foundation/QynRoutine.h"

#include <QCursor>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace {
// Installs the window services for one test and puts the previous state back afterwards, so
// other tests of this program keep their own dialog and a cursor-free TQynBusyCursor.
class QynGuiServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_PreviousDialog = TqynDialog::Implementation();
        QynInstallGuiServices();
    }
    void TearDown() override
    {
        TQynBusyCursor::SetHooks({}, {});
        TqynDialog::SetImplementation(m_PreviousDialog);
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }

private:
    std::shared_ptr<IQynDialogImpl> m_PreviousDialog;
};
} // namespace

// The busy cursor shows the wait cursor while alive and puts back exactly what was there before,
// at every nesting level and over a cursor the program had already overridden.
TEST_F(QynGuiServicesTest, BusyCursorSetsAndRestoresTheOverrideCursor)
{
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        TQynBusyCursor outer;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            TQynBusyCursor inner;
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    QGuiApplication::setOverrideCursor(Qt::CrossCursor);
    {
        TQynBusyCursor busy;
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
