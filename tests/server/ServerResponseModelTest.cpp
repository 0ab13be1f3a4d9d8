// What the server-error window shows: the composed message and the reply as a JSON tree.

#include "server/ServerResponseModel.h"

#include <gtest/gtest.h>

TEST(ServerResponseModel, ComposesTextDetailAndQuestion)
{
    EXPECT_EQ(TServerResponseModel::ComposeMessage("Erreur", ""),
              "Erreur\r\nVoulez-vous essayer à nouveau ?");
    EXPECT_EQ(TServerResponseModel::ComposeMessage(
                  "Erreur", "Code : 404\r\nMessage : HTTP/1.1 404 Not Found"),
              "Erreur\r\nCode : 404\r\nMessage : HTTP/1.1 404 Not Found\r\nVoulez-vous essayer à "
              "nouveau ?");
}

// Catches an HTML error page or an empty body shown as a tree.
TEST(ServerResponseModel, DetailIsATreeOnlyForJson)
{
    EXPECT_TRUE(TServerResponseModel::ParseDetail(R"({"code":404,"message":"x"})"));
    EXPECT_TRUE(TServerResponseModel::ParseDetail(R"([1,2])"));
    EXPECT_FALSE(TServerResponseModel::ParseDetail("<html><body>Bad gateway</body></html>"));
    EXPECT_FALSE(TServerResponseModel::ParseDetail(""));
    EXPECT_FALSE(TServerResponseModel::ParseDetail("\"just a string\""));
    // A reply nested too deep for the detail tree's recursive display.
    EXPECT_FALSE(TServerResponseModel::ParseDetail(QByteArray("[").repeated(100000) +
                                                   QByteArray("]").repeated(100000)));
    EXPECT_EQ(TServerResponseModel::CopyText("Erreur", "<html>"),
              "Libellé : Erreur\r\nDétail : <html>");
}
