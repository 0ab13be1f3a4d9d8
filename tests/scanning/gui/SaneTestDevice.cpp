// SANE reads its configuration once per process: before any test runs, point it at the test
// device fixture so that the scanner windows see SANE's "test" backend only. A case that needs
// another configuration runs this program again with QYN_SANE_CONFIG_DIR set.

#include <QByteArray>
#include <QtGlobal>

namespace {

const bool g_SaneConfigured = [] {
    const QByteArray other = qgetenv("QYN_SANE_CONFIG_DIR");
    qputenv("SANE_CONFIG_DIR",
            other.isEmpty() ? QByteArray(QYN_TEST_SOURCE_DIR "/../sane") : other);
    return true;
}();

} // namespace
