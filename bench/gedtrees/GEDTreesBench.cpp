// Building the document-management trees from the server's lists (a wide list of types, a long
// chain of folders) and filtering the chooser's merged tree the way the typing pause does.

#include "app/acquire/GEDChooserTrees.h"
#include "workspace/GED_Data.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

// i_Count types: 1 in 20 a group at the top, the others files under a group.
QByteArray TypeReply(int i_Count)
{
    QByteArray reply = "[";
    for (int id = 1; id <= i_Count; ++id) {
        const bool group = id % 20 == 1;
        reply += QStringLiteral(R"({"id":%1,"parentId":%2,"translatedName":"%3 %1","type":"%4"},)")
                     .arg(id)
                     .arg(group ? 0 : id - id % 20 + 1)
                     .arg(group ? "Groupe" : "Facture fournisseur")
                     .arg(group ? "folder" : "file")
                     .toUtf8();
    }
    reply.back() = ']';
    return reply;
}

// i_Depth folders, each the parent of the next, listed deepest first.
QByteArray ChainReply(int i_Depth)
{
    QByteArray reply = "[";
    for (int id = i_Depth; id >= 1; --id)
        reply +=
            QStringLiteral(R"({"id":%1,"parent":%2,"name":"f%1"},)").arg(id).arg(id - 1).toUtf8();
    reply.back() = ']';
    return reply;
}

void BM_BuildTypeTree(benchmark::State &state)
{
    TGEDDocTypeList types;
    types.FromJSON(TypeReply(static_cast<int>(state.range(0))));
    QStandardItemModel model;
    for (auto _ : state)
        benchmark::DoNotOptimize(types.ToTreeView(&model, eTypeDoc_Entreprise));
    QynTreeModel::ClearModel(&model);
}
BENCHMARK(BM_BuildTypeTree)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_BuildFolderChain(benchmark::State &state)
{
    TGEDFolderList folders;
    folders.FromJSON(ChainReply(static_cast<int>(state.range(0))));
    QStandardItemModel model;
    for (auto _ : state)
        benchmark::DoNotOptimize(folders.ToTreeView(&model, nullptr));
    QynTreeModel::ClearModel(&model);
}
BENCHMARK(BM_BuildFolderChain)->Arg(20000)->Unit(benchmark::kMillisecond);

// What the typing pause costs: set the filter, then visit every shown node as a fully
// expanded view does.
void BM_FilterChooser(benchmark::State &state)
{
    TGEDDocTypeList types;
    types.FromJSON(TypeReply(static_cast<int>(state.range(0))));
    TGEDFolderList folders;
    TGEDChooserTrees trees;
    trees.Build(types, folders, QStringLiteral("Boîte"), false);
    const QString filters[] = {QStringLiteral("fac"), QStringLiteral("groupe 1"),
                               QStringLiteral("99"), QString()};
    size_t k = 0;
    for (auto _ : state) {
        trees.Filter(filters[k++ % 4]);
        QAbstractItemModel &view = trees.Chooser();
        std::vector<QModelIndex> stack{QModelIndex()};
        int shown = 0;
        while (!stack.empty()) {
            const QModelIndex parent = stack.back();
            stack.pop_back();
            for (int row = 0; row < view.rowCount(parent); ++row) {
                stack.push_back(view.index(row, 0, parent));
                ++shown;
            }
        }
        benchmark::DoNotOptimize(shown);
    }
}
BENCHMARK(BM_FilterChooser)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
