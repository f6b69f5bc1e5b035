// Replaying a cassette of 10,000 exchanges: what the replay adds to each
// exchange (finding the recorded request a request stands for, bytes
// compared) and reading the cassette file, without the HTTP transport.
#include "typicalbodies.h"

#include <contracts/cassettefile.h>
#include <contracts/requestmatcher.h>

#include <benchmark/benchmark.h>

#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

constexpr int exchanges = 10000;

/// 10,000 cart updates of one session, each body different, as a long
/// recorded session holds them.
tessaro::contracts::Cassette longSession()
{
    tessaro::contracts::Cassette cassette;
    QJsonObject body = typicalbodies::cartUpdateRequest();
    for (int i = 0; i < exchanges; ++i) {
        body.insert(QStringLiteral("sequence"), i);
        tessaro::contracts::CassetteExchange exchange;
        exchange.method = QStringLiteral("POST");
        exchange.path = QStringLiteral("/api/v1/cart/%1/update").arg(typicalbodies::cartUuid());
        exchange.requestHeaders = {{QStringLiteral("Authorization"), QStringLiteral("Bearer secret-placeholder-2")},
                                   {QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
        exchange.requestBody = QJsonDocument(body).toJson(QJsonDocument::Compact);
        exchange.status = 200;
        exchange.responseBody = typicalbodies::cartUpdateAnswer();
        cassette.exchanges.append(exchange);
    }
    return cassette;
}

/// The requests as the client sends them again: the real token where the
/// cassette has its placeholder, and the transport's own headers.
QList<tessaro::contracts::CassetteExchange> sentAgain(const tessaro::contracts::Cassette &cassette)
{
    QList<tessaro::contracts::CassetteExchange> sent = cassette.exchanges;
    for (tessaro::contracts::CassetteExchange &request : sent) {
        request.requestHeaders = {{QStringLiteral("Host"), QStringLiteral("127.0.0.1:8080")},
                                  {QStringLiteral("Authorization"), QStringLiteral("Bearer eyJhbGciOiJSUzI1NiJ9.eyJzdWIiOiJ0aWxsIn0.c2lnbmF0dXJl")},
                                  {QStringLiteral("Content-Type"), QStringLiteral("application/json")},
                                  {QStringLiteral("Content-Length"), QString::number(request.requestBody.size())}};
    }
    return sent;
}

void BM_CassetteMatch(benchmark::State &state)
{
    const tessaro::contracts::Cassette cassette = longSession();
    const QList<tessaro::contracts::CassetteExchange> sent = sentAgain(cassette);
    for (auto _ : state) {
        tessaro::contracts::RequestMatcher matcher(cassette);
        for (const tessaro::contracts::CassetteExchange &request : sent) {
            if (matcher.match(request).index < 0)
                state.SkipWithError("a request matched nothing");
        }
    }
    state.SetItemsProcessed(state.iterations() * exchanges);
}
BENCHMARK(BM_CassetteMatch)->Unit(benchmark::kMillisecond);

void BM_CassetteRead(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("long.json"));
    QString error;
    if (!tessaro::contracts::CassetteFile::write(longSession(), file, &error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    for (auto _ : state) {
        if (!tessaro::contracts::CassetteFile::read(file, &error))
            state.SkipWithError(qPrintable(error));
    }
    state.SetItemsProcessed(state.iterations() * exchanges);
}
BENCHMARK(BM_CassetteRead)->Unit(benchmark::kMillisecond);

} // namespace
