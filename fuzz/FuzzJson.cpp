// The JSON reader of the program's own files and of server replies: parse, walk and write
// back any input, as the readers and the trace do.

#include "FuzzSupport.h"
#include "foundation/QynJSON.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *i_Data, size_t i_Size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(i_Data), qsizetype(i_Size));
    if (const auto object = TqynJSON::ParseJsonValue(bytes)) {
        TqynJSON::ToBytes(*object);
        for (const char *key : {"id", "name", "items", "links", "env"}) {
            TqynJSON::GetValue(&*object, key, QString());
            TqynJSON::GetValue(&*object, key, 0);
            TqynJSON::GetDateTime(&*object, key, QDateTime());
            TqynJSON::GetJSONObject(&*object, key);
        }
    }
    if (const auto value =
            TqynJSON::ValueFromFile(fuzzsupport::WriteInput("v.json", i_Data, i_Size)))
        TqynJSON::ToBytes(*value);
    return 0;
}
