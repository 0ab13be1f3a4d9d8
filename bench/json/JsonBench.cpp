// Reading large JSON texts: the program's readers against the JSON library's ordered parse (a
// linear search per key) and its callback parse (a rescan of the enclosing array after every
// element), on an object of many keys and an array of many objects.

#include "foundation/QynJSON.h"
#include "workspace/GED_Data.h"

#include <benchmark/benchmark.h>

namespace {

QByteArray ObjectOfKeys(int i_Count)
{
    QByteArray text = "{";
    for (int i = 0; i < i_Count; ++i)
        text += "\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i) + ',';
    text.back() = '}';
    return text;
}

QByteArray ArrayOfObjects(int i_Count)
{
    QByteArray text = "{\"items\":[";
    for (int i = 0; i < i_Count; ++i)
        text += R"({"id":)" + QByteArray::number(i) + R"(,"corporate_name":"Firm"},)";
    text.back() = ']';
    return text + '}';
}

QByteArray TypeReply(int i_Count)
{
    QByteArray text = "[";
    for (int id = 1; id <= i_Count; ++id)
        text += R"({"id":)" + QByteArray::number(id) + R"(,"parentId":)" +
                QByteArray::number(id % 20 == 1 ? 0 : id - id % 20 + 1) +
                R"(,"translatedName":"Type","pathName":"A/B","type":"file"},)";
    text.back() = ']';
    return text;
}

void BM_ReplyObjectKeys(benchmark::State &state)
{
    const QByteArray text = ObjectOfKeys(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(TqynJSON::ParseJsonValue(text));
}
BENCHMARK(BM_ReplyObjectKeys)->Arg(80000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_ReplyArrayOfObjects(benchmark::State &state)
{
    const QByteArray text = ArrayOfObjects(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(TqynJSON::ParseJsonValue(text));
}
BENCHMARK(BM_ReplyArrayOfObjects)->Arg(320000)->Unit(benchmark::kMillisecond);

void BM_GEDTypeReply(benchmark::State &state)
{
    const QByteArray text = TypeReply(int(state.range(0)));
    for (auto _ : state) {
        TGEDDocTypeList types;
        benchmark::DoNotOptimize(types.FromJSON(text));
    }
}
BENCHMARK(BM_GEDTypeReply)->Arg(20000)->Unit(benchmark::kMillisecond);

// For comparison: the library's ordered parse, which searches the object for every key.
void BM_LibraryOrderedParseObjectKeys(benchmark::State &state)
{
    const QByteArray text = ObjectOfKeys(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(TJSONObject::parse(text.constBegin(), text.constEnd()));
}
BENCHMARK(BM_LibraryOrderedParseObjectKeys)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond);

// For comparison: the library's callback parse (keeping everything), which rescans the
// enclosing array after every object.
void BM_LibraryCallbackParseArray(benchmark::State &state)
{
    const QByteArray text = ArrayOfObjects(int(state.range(0)));
    const TJSONObject::parser_callback_t keepAll = [](int, TJSONObject::parse_event_t,
                                                      TJSONObject &) { return true; };
    for (auto _ : state)
        benchmark::DoNotOptimize(TJSONObject::parse(text.constBegin(), text.constEnd(), keepAll));
}
BENCHMARK(BM_LibraryCallbackParseArray)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
