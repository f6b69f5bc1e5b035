// One client exchange on loopback (Interface::send through the host's
// RestClient) beside its floor: a libcurl POST of the same body with the same
// headers over a kept-alive connection to the same server.
#include "loopbackserver.h"
#include "typicalbodies.h"

#include "client/interface.h"
#include "responses/response.h"

#include <testing/testhost.h>

#include <benchmark/benchmark.h>
#include <curl/curl.h>


#include <memory>

namespace {

const QString token = QStringLiteral("eyJhbGciOiJSUzI1NiJ9.eyJzdWIiOiJ0aWxsIn0.c2lnbmF0dXJl");
const QString requestId = QStringLiteral("6f1c2d3e-0000-4000-8000-000000000001");

void BM_ClientExchange(benchmark::State &state)
{
    const LoopbackServer server(typicalbodies::cartUpdateAnswer());
    const QString base = QStringLiteral("http://127.0.0.1:%1/api/v1").arg(server.port());
    const TestHost host(QStringLiteral("[Tessaro]\nurl=%1\ntokenUrl=%1/token\n").arg(base));
    tessaro::Interface client;
    client.setToken(token);
    const QUrl url = client.getUrl(tessaro::Interface::CartUpdate, typicalbodies::cartUuid());
    const QJsonObject body = typicalbodies::cartUpdateRequest();
    const tessaro::Interface::Headers headers = client.getHeaders(requestId);
    for (auto _ : state) {
        const tessaro::Response response = client.send(url, body, headers);
        if (!response.success())
            state.SkipWithError("the exchange failed");
    }
}
BENCHMARK(BM_ClientExchange)->UseRealTime();

size_t keepBody(char *data, size_t size, size_t count, void *target)
{
    static_cast<QByteArray *>(target)->append(data, qsizetype(size) * qsizetype(count));
    return size * count;
}

void BM_CurlExchangeFloor(benchmark::State &state)
{
    const LoopbackServer server(typicalbodies::cartUpdateAnswer());
    const QByteArray url = QStringLiteral("http://127.0.0.1:%1/api/v1/cart/%2/update")
                               .arg(QString::number(server.port()), typicalbodies::cartUuid())
                               .toLatin1();
    const QByteArray body = typicalbodies::cartUpdateRequestBytes();
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), &curl_easy_cleanup);
    curl_slist *headers = nullptr;
    headers = curl_slist_append(headers, "Content-Type: application/json");
    headers = curl_slist_append(headers, ("Authorization: Bearer " + token.toLatin1()).constData());
    headers = curl_slist_append(headers, ("X-Request-ID: " + requestId.toLatin1()).constData());
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(headers, &curl_slist_free_all);
    QByteArray received;
    curl_easy_setopt(handle.get(), CURLOPT_URL, url.constData());
    curl_easy_setopt(handle.get(), CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(handle.get(), CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(handle.get(), CURLOPT_POSTFIELDSIZE, long(body.size()));
    curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, &keepBody);
    curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &received);
    for (auto _ : state) {
        received.clear();
        if (curl_easy_perform(handle.get()) != CURLE_OK)
            state.SkipWithError("the exchange failed");
        benchmark::DoNotOptimize(received.data());
    }
}
BENCHMARK(BM_CurlExchangeFloor)->UseRealTime();

} // namespace
