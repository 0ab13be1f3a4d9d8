// SANE reads its configuration once per process: before any test runs, point it at the test
// device fixture so that the scanner windows see SANE's "test" backend only.

#include <QByteArray>
#include <QtGlobal>

namespace {

const bool g_SaneConfigured = [] {
    qputenv("SANE_CONFIG_DIR", QByteArray(QYN_TEST_SOURCE_DIR "/../sane"));
    return true;
}();

} // namespace
