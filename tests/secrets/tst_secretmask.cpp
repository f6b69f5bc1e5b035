#include "secrets/secretmask.h"

#include <QJsonDocument>
#include <QTest>

class TestSecretMask : public QObject
{
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void header_data();
    void header();
    void headerLine_data();
    void headerLine();
    void json_data();
    void json();
    void url_data();
    void url();
    void summary_data();
    void summary();
    void line();
};

void TestSecretMask::text_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("masked");

    QTest::newRow("json string") << R"({"access_token":"abc.def","expires_in":300})"
                                 << R"({"access_token":"***","expires_in":300})";
    QTest::newRow("json spaced") << R"({ "client_secret" : "s3" , "id": 1 })"
                                 << R"({ "client_secret" : "***" , "id": 1 })";
    QTest::newRow("json escaped quote") << R"({"password":"a\"b\\","user":"u"})"
                                        << R"({"password":"***","user":"u"})";
    QTest::newRow("json number") << R"({"password":12345,"n":1})" << R"({"password":"***","n":1})";
    QTest::newRow("json nested, last key") << R"({"gate":{"appSecret":"k"}})"
                                           << R"({"gate":{"appSecret":"***"}})";
    QTest::newRow("json key case") << R"({"Password":"p"})" << R"({"Password":"***"})";
    QTest::newRow("json cut off") << R"({"password":"abcdef)" << R"({"password":"***")";
    QTest::newRow("json similar key kept") << R"({"passwordHint":"h","my_password":"x"})"
                                           << R"({"passwordHint":"h","my_password":"x"})";
    QTest::newRow("form first field") << "client_secret=s&grant_type=client_credentials"
                                      << "client_secret=***&grant_type=client_credentials";
    QTest::newRow("form later fields") << "grant_type=password&password=p%20q&access_token=t"
                                       << "grant_type=password&password=***&access_token=***";
    QTest::newRow("form similar field kept") << "mypassword=x&password_hint=y"
                                             << "mypassword=x&password_hint=y";
    QTest::newRow("url query") << "http://host/token?realm=r&client_secret=s#top"
                               << "http://host/token?realm=r&client_secret=***#top";
    QTest::newRow("url query, name in capitals") << "http://host/t?APPSECRET=k&x=1"
                                                 << "http://host/t?APPSECRET=***&x=1";
    QTest::newRow("json any name ending in token") << R"({"refresh_token":"r","id_token":"i","subjectToken":7})"
                                                   << R"({"refresh_token":"***","id_token":"***","subjectToken":"***"})";
    QTest::newRow("json any name ending in secret") << R"({"clientSecret":"c","SHARED_SECRET":"s"})"
                                                    << R"({"clientSecret":"***","SHARED_SECRET":"***"})";
    QTest::newRow("json names not ending so kept") << R"({"token_type":"Bearer","tokens":2,"secretHint":"h"})"
                                                   << R"({"token_type":"Bearer","tokens":2,"secretHint":"h"})";
    QTest::newRow("json token value kept") << R"({"grant_type":"refresh_token","n":"id_token"})"
                                           << R"({"grant_type":"refresh_token","n":"id_token"})";
    QTest::newRow("form any name ending in token") << "grant_type=refresh_token&refresh_token=r&ID_TOKEN=i"
                                                   << "grant_type=refresh_token&refresh_token=***&ID_TOKEN=***";
    QTest::newRow("form any name ending in secret") << "app_secret=a&mySecret=m&secretive=k"
                                                    << "app_secret=***&mySecret=***&secretive=k";
    QTest::newRow("url query token") << "http://host/cb?state=s&id_token=i#f"
                                     << "http://host/cb?state=s&id_token=***#f";
    QTest::newRow("nothing secret") << R"({"status":"ok"})" << R"({"status":"ok"})";
    QTest::newRow("json escaped key") << R"({"access\u005ftoken":"t-1","n":1})"
                                      << R"({"access\u005ftoken":"***","n":1})";
    QTest::newRow("json key escaped whole") << R"({"\u0070\u0061\u0073\u0073\u0077\u006F\u0072\u0064":"p"})"
                                            << R"({"\u0070\u0061\u0073\u0073\u0077\u006F\u0072\u0064":"***"})";
    QTest::newRow("json escaped quote in a key") << R"({"a\"b":"x","token":"t"})" << R"({"a\"b":"x","token":"***"})";
    QTest::newRow("json api keys") << R"({"apikey":"a","api_key":"b","API-KEY":"c","x-api-key":"d","key":"e"})"
                                   << R"({"apikey":"***","api_key":"***","API-KEY":"***","x-api-key":"***","key":"***"})";
    QTest::newRow("json passwords and signatures") << R"({"passwd":"a","pwd":"b","signature":"c","Secret":"d","token":7})"
                                                   << R"({"passwd":"***","pwd":"***","signature":"***","Secret":"***","token":"***"})";
    QTest::newRow("json names with key kept") << R"({"Key4":"000123","keys":2,"keyboard":"k","articleKey":"a"})"
                                              << R"({"Key4":"000123","keys":2,"keyboard":"k","articleKey":"a"})";
    QTest::newRow("url query api keys") << "http://host/v1?apikey=a1&key=k2&Api_Key=k3&q=1"
                                        << "http://host/v1?apikey=***&key=***&Api_Key=***&q=1";
    QTest::newRow("form percent-encoded name") << "access%5Ftoken=t&n=1" << "access%5Ftoken=***&n=1";
    QTest::newRow("form passwd and signature") << "user=u&passwd=p&signature=s" << "user=u&passwd=***&signature=***";
    QTest::newRow("query inside a json string") << R"({"url":"http://h/?key=k9","n":1})"
                                                << R"({"url":"http://h/?key=***","n":1})";
    QTest::newRow("url password") << "fetching http://till:pa55@host:8080/token failed"
                                  << "fetching http://till:***@host:8080/token failed";
    QTest::newRow("bearer token in a text") << "sent Bearer abc.def-123_456 twice" << "sent Bearer *** twice";
    QTest::newRow("json card barcode") << R"({"cardBarcode":"46012345678"})" << R"({"cardBarcode":"*******5678"})";
    QTest::newRow("json customer number") << R"({"customer":{"customerNumber":"46012345678"}})"
                                          << R"({"customer":{"customerNumber":"*******5678"}})";
    QTest::newRow("json card number, number") << R"({"cardNumber":123456789012})" << R"({"cardNumber":"********9012"})";
    QTest::newRow("json short card number hidden whole") << R"({"cardBarcode":"1234"})" << R"({"cardBarcode":"****"})";
    QTest::newRow("form card number") << "cardNumber=4601234567890123&n=1" << "cardNumber=************0123&n=1";
}

void TestSecretMask::text()
{
    QFETCH(QString, text);
    QFETCH(QString, masked);

    QCOMPARE(SecretMask().text(text), masked);
}

void TestSecretMask::header_data()
{
    QTest::addColumn<QStringList>("secretHeaders");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("logged");

    const QStringList unset{QStringLiteral("<unset>")};
    QTest::newRow("authorization hidden by default") << unset << "Authorization" << "Bearer t"
                                                     << "Authorization: ***";
    QTest::newRow("other header shown by default") << unset << "X-Request-ID" << "r1"
                                                   << "X-Request-ID: r1";
    QTest::newRow("named header, other case") << QStringList{"x-api-key"} << "X-Api-Key" << "k"
                                              << "X-Api-Key: ***";
    QTest::newRow("list adds to the default") << QStringList{"X-Signature"} << "Authorization"
                                              << "Basic dQ==" << "Authorization: ***";
    QTest::newRow("listed header") << QStringList{"X-Signature"} << "x-signature" << "s" << "x-signature: ***";
    QTest::newRow("api key header") << unset << "X-API-Key" << "k" << "X-API-Key: ***";
    QTest::newRow("token header") << unset << "X-Auth-Token" << "t" << "X-Auth-Token: ***";
    QTest::newRow("proxy authorization") << unset << "Proxy-Authorization" << "Basic dQ==" << "Proxy-Authorization: ***";
    QTest::newRow("secret field in a header value") << QStringList() << "X-Query" << "password=p"
                                                    << "X-Query: password=***";
}

void TestSecretMask::header()
{
    QFETCH(QStringList, secretHeaders);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, logged);

    SecretMask mask;
    if (secretHeaders != QStringList{QStringLiteral("<unset>")})
        mask.setSecretHeaders(secretHeaders);

    QCOMPARE(mask.header(name, value), logged);
}

void TestSecretMask::headerLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("logged");

    QTest::newRow("secret") << "authorization:  Bearer t" << "authorization: ***";
    QTest::newRow("plain") << "Content-Length: 12" << "Content-Length: 12";
    QTest::newRow("status line") << "HTTP/1.1 200 OK" << "HTTP/1.1 200 OK";
}

void TestSecretMask::headerLine()
{
    QFETCH(QString, line);
    QFETCH(QString, logged);

    QCOMPARE(SecretMask().headerLine(line), logged);
}

void TestSecretMask::json_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QByteArray>("masked");

    QTest::newRow("secret members") << QByteArray(R"({"access_token":"t","refresh_token":"r","token_type":"Bearer"})")
                                    << QByteArray(R"({"access_token":"***","refresh_token":"***","token_type":"Bearer"})");
    QTest::newRow("nested, in arrays") << QByteArray(R"({"a":[{"password":"p","n":1}],"pluginData":{"token":"t"}})")
                                       << QByteArray(R"({"a":[{"n":1,"password":"***"}],"pluginData":{"token":"***"}})");
    QTest::newRow("empty and null secrets stay") << QByteArray(R"({"token":"","secret":null})")
                                                 << QByteArray(R"({"secret":null,"token":""})");
    QTest::newRow("boolean says only that a secret is set") << QByteArray(R"({"secret":true,"length":12})")
                                                            << QByteArray(R"({"length":12,"secret":true})");
    QTest::newRow("structured secret") << QByteArray(R"({"secret":{"a":1}})") << QByteArray(R"({"secret":"***"})");
    QTest::newRow("strings are texts") << QByteArray(R"({"url":"http://u:p@h/t?client_secret=s","body":"password=p"})")
                                       << QByteArray(R"({"body":"password=***","url":"http://u:***@h/t?client_secret=***"})");
    QTest::newRow("card numbers") << QByteArray(R"({"customer":{"customerNumber":"46012345678"},"cardBarcode":46012345678})")
                                  << QByteArray(R"({"cardBarcode":"*******5678","customer":{"customerNumber":"*******5678"}})");
    QTest::newRow("array") << QByteArray(R"([{"key":"k"},"apikey=a"])") << QByteArray(R"([{"key":"***"},"apikey=***"])");
}

void TestSecretMask::json()
{
    QFETCH(QByteArray, json);
    QFETCH(QByteArray, masked);

    const QJsonDocument document = QJsonDocument::fromJson(json);
    const QJsonValue value = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    const QJsonValue result = SecretMask().json(value);
    const QJsonDocument resultDocument = result.isArray() ? QJsonDocument(result.toArray()) : QJsonDocument(result.toObject());
    QCOMPARE(resultDocument.toJson(QJsonDocument::Compact), masked);
}

void TestSecretMask::url_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("shown");

    QTest::newRow("password removed") << QUrl("http://till:pa55@host:8080/api") << "http://till@host:8080/api";
    QTest::newRow("query secrets") << QUrl("https://h/token?realm=r&apikey=a&key=k&client_secret=s")
                                   << "https://h/token?realm=r&apikey=***&key=***&client_secret=***";
    QTest::newRow("plain") << QUrl("http://127.0.0.1:8080/api") << "http://127.0.0.1:8080/api";
}

void TestSecretMask::url()
{
    QFETCH(QUrl, url);
    QFETCH(QString, shown);

    QCOMPARE(SecretMask().url(url), shown);
}

void TestSecretMask::summary_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("summary");

    QTest::newRow("bearer") << "Bearer " + QString(40, QLatin1Char('t')) << "Bearer <40 chars>";
    QTest::newRow("signature") << "SDK-HMAC-SHA256 Access=k, SignedHeaders=env, Signature=00"
                               << "SDK-HMAC-SHA256 <41 chars>";
    QTest::newRow("bare") << "abcdef" << "<6 chars>";
    QTest::newRow("empty") << "" << "<0 chars>";
}

void TestSecretMask::summary()
{
    QFETCH(QString, value);
    QFETCH(QString, summary);

    QCOMPARE(SecretMask::summary(value), summary);
}

void TestSecretMask::line()
{
    QCOMPARE(SecretMask().line(QStringLiteral("error \x1b[31mred\r\npassword=p")),
             QStringLiteral("error \\x1b[31mred\\r\\npassword=***"));
}

QTEST_GUILESS_MAIN(TestSecretMask)
#include "tst_secretmask.moc"
