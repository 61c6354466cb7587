/*
 * Plays the part of an in-app store: a catalogue, payments with scripted outcomes, and purchases
 * that stay unfinished until finishTransaction is called. A payment becomes a transaction under
 * the mutex, is saved with the state file and then reaches the observers through a task posted to
 * the UiDispatcher; product requests are answered the same way. Callbacks run without the mutex,
 * so they may call back into the store. Configure needs LocalPlatformConfig to be loaded first,
 * and the state path should be set before observers are added.
 */
#include "Game/platform/linux/LocalStore.h"

#include "Game/app/UiDispatcher.h"
#include "Game/platform/linux/LocalPlatformConfig.h"
#include "Game/storekit/UserDefaults.h"
#include "base/io/AtomicFile.h"
#include "base/thread/Logger.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

namespace platform {
namespace {

constexpr const char* kNextIdKey = "next";
// Limits both what addPayment keeps and what SetStatePath restores.
constexpr size_t kMaxUnfinished = 64;

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    // getline yields no last part after a closing separator, so it is added here: "a,b," gives
    // "a", "b" and "", while empty text gives no parts at all. ParseProduct relies on this to
    // count an empty last field.
    if (!text.empty() && text.back() == separator)
        parts.emplace_back();
    return parts;
}

std::string Trim(const std::string& text)
{
    const size_t begin = text.find_first_not_of(" \t\r\n");
    // Blank text has to leave here, since begin would not be a valid start for substr.
    if (begin == std::string::npos)
        return std::string();
    return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

// The platform's standard text of a date.
std::string DateText(std::time_t when)
{
    std::tm utc{};
    // The time is converted as UTC, which is what makes the fixed +0000 in the format true. Time 0
    // gives "1970-01-01 00:00:00 +0000", 25 characters, well within the buffer.
    gmtime_r(&when, &utc);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &utc);
    return text;
}

std::string ReceiptText(const std::string& id, const std::string& product, const std::string& date, int quantity)
{
    return "{\"transaction-id\":\"" + id + "\",\"product-id\":\"" + product + "\",\"purchase-date\":\"" + date +
           "\",\"quantity\":\"" + std::to_string(quantity) + "\"}";
}

SKError ErrorOf(LocalStore::Outcome outcome)
{
    switch (outcome) {
    case LocalStore::Outcome::Cancel:
        return {SKErrorPaymentCancelled, "Payment cancelled", ""};
    case LocalStore::Outcome::Offline:
        return {SKErrorNotConnectedToInternet, "The Internet connection appears to be offline.", "No network"};
    // Serves Fail; MakeTransaction does not ask for the error of an approved payment.
    default:
        return {0, "Cannot connect to the store", ""};
    }
}

} // namespace

LocalStore& LocalStore::Instance()
{
    static LocalStore store;
    return store;
}

bool LocalStore::ParseProduct(const std::string& text, SKProduct& out)
{
    const std::vector<std::string> fields = Split(text, ',');
    // The fields are id, title, description, price and locale. There is no quoting, so a comma
    // inside a description makes six fields and the line is refused. Only the id and the price
    // must be non-empty, and out is written only on success.
    if (fields.size() != 5)
        return false;
    SKProduct product{Trim(fields[0]), Trim(fields[1]), Trim(fields[2]), Trim(fields[3]), Trim(fields[4])};
    if (product.productIdentifier.empty() || product.price.empty())
        return false;
    out = product;
    return true;
}

bool LocalStore::ParseOutcomes(const std::string& text, std::vector<Outcome>& out)
{
    static const std::pair<const char*, Outcome> kNames[] = {
        {"approve", Outcome::Approve}, {"cancel", Outcome::Cancel}, {"offline", Outcome::Offline}, {"fail", Outcome::Fail}};
    std::vector<Outcome> outcomes;
    for (const std::string& part : Split(text, ',')) {
        const std::string name = Trim(part);
        auto it = std::find_if(std::begin(kNames), std::end(kNames), [&](const auto& row) { return name == row.first; });
        // One unknown name rejects the whole list and leaves out unchanged. "approve, cancel"
        // gives two outcomes, but "approve," fails because its empty second part matches no name.
        if (it == std::end(kNames))
            return false;
        outcomes.push_back(it->second);
    }
    out = outcomes;
    return true;
}

bool LocalStore::Configure()
{
    bool ok = true;
    std::vector<SKProduct> catalogue;
    for (int i = 1; i <= kMaxProducts; ++i) {
        const std::string key = "product" + std::to_string(i);
        const std::string text = LocalPlatformConfig::Get("store", key.c_str());
        // Gaps in the numbering are allowed: product1 and product3 load without a product2.
        if (text.empty())
            continue;
        SKProduct product;
        if (ParseProduct(text, product)) {
            catalogue.push_back(product);
        } else {
            // A bad product is left out and makes the result false, but the others are still
            // loaded.
            LOG_E("store configuration: %s is not id, title, description, price, locale", key.c_str());
            ok = false;
        }
    }
    std::vector<Outcome> outcomes;
    const std::string outcomeText = LocalPlatformConfig::Get("store", "outcome");
    // ParseOutcomes leaves the list empty on failure, and NextOutcome approves payments when the
    // list is empty.
    if (!outcomeText.empty() && !ParseOutcomes(outcomeText, outcomes)) {
        LOG_E("store configuration: outcome \"%s\" unknown, payments are approved", outcomeText.c_str());
        ok = false;
    }
    SetCatalogue(catalogue);
    ScriptOutcomes(outcomes);
    return ok;
}

void LocalStore::SetCatalogue(const std::vector<SKProduct>& products)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_catalogue = products;
}

void LocalStore::ScriptOutcomes(const std::vector<Outcome>& outcomes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_outcomes = outcomes;
    // A new script starts from its first entry, however many payments came before.
    m_nextOutcome = 0;
}

// Replaces the unfinished transactions with those of the file; a file that cannot be opened counts
// as an empty state. Nothing is delivered from here: restored purchases reach an observer when it
// is added.
bool LocalStore::SetStatePath(const std::string& path)
{
    UserDefaults::Map saved;
    bool ok = true;
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::ostringstream text;
        text << in.rdbuf();
        ok = UserDefaults::Parse(text.str(), saved);
        if (!ok)
            LOG_E("local store %s: malformed, no unfinished transactions", path.c_str());
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_statePath = path;
    m_unfinished.clear();
    for (const auto& [id, fields] : saved) {
        if (id == kNextIdKey) {
            // The counter only moves up, so identifiers already handed out are not used again: at
            // 1000, a saved 1005 raises it to 1005 and a saved 990 leaves it alone. Text that is
            // not a number reads as 0 and changes nothing.
            if (fields.size() == 1)
                m_nextId = std::max<uint64_t>(m_nextId, std::strtoull(fields[0].c_str(), nullptr, 10));
            continue;
        }
        // The four fields are product, date, quantity and receipt, in the order SaveLocked writes
        // them; change both together.
        if (fields.size() != 4 || m_unfinished.size() >= kMaxUnfinished) {
            LOG_E("local store: transaction %s dropped", id.c_str());
            continue;
        }
        auto transaction = std::make_shared<SKPaymentTransaction>();
        transaction->transactionState = SKPaymentTransactionStatePurchased;
        transaction->transactionIdentifier = id;
        transaction->productIdentifier = fields[0];
        transaction->transactionDate = fields[1];
        // Unreadable text gives 0 from atoi, so the quantity is raised to at least 1.
        transaction->quantity = std::max(1, std::atoi(fields[2].c_str()));
        transaction->transactionReceipt = fields[3];
        m_unfinished.push_back(transaction);
    }
    return ok;
}

void LocalStore::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_catalogue.clear();
    m_outcomes.clear();
    m_nextOutcome = 0;
    m_nextId = 1000;
    m_statePath.clear();
    m_unfinished.clear();
    m_finished.clear();
    m_payments.clear();
    m_observers.clear();
    // m_nextRequest is not reset, so a task posted before the reset cannot match a request made
    // after it; it finds no entry and does nothing.
    m_requests.clear();
}

// The caller must hold m_mutex. The whole state is rewritten each time, and without a path the
// store lives in memory and this reports success.
bool LocalStore::SaveLocked()
{
    if (m_statePath.empty())
        return true;
    UserDefaults::Map state;
    // Saved along with the purchases so that numbering continues after a restart.
    state[kNextIdKey] = {std::to_string(m_nextId)};
    for (const SKTransactionPtr& transaction : m_unfinished)
        state[transaction->transactionIdentifier] = {transaction->productIdentifier, transaction->transactionDate,
                                                     std::to_string(transaction->quantity),
                                                     transaction->transactionReceipt};
    if (!fileio::WriteFileAtomically(m_statePath, UserDefaults::Serialize(state), true, true)) {
        LOG_E("local store %s not written", m_statePath.c_str());
        return false;
    }
    return true;
}

SKTransactionList LocalStore::Unfinished() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The list is copied, but its transactions are shared with the store.
    return m_unfinished;
}

std::vector<std::string> LocalStore::FinishedIds() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_finished;
}

std::vector<std::string> LocalStore::Payments() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_payments;
}

void LocalStore::addTransactionObserver(SKPaymentTransactionObserver* observer)
{
    SKTransactionList again;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!observer || std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end())
            return;
        m_observers.push_back(observer);
        // Purchases still unfinished are offered again, to the new observer alone; the others are
        // not called. They are copied here so that Deliver runs after the lock has ended.
        again = m_unfinished;
    }
    if (!again.empty())
        Deliver(observer, again);
}

void LocalStore::removeTransactionObserver(SKPaymentTransactionObserver* observer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

LocalStore::Outcome LocalStore::NextOutcome()
{
    if (m_outcomes.empty())
        return Outcome::Approve;
    // The last entry repeats once the script runs out: with cancel, approve the first payment is
    // cancelled and the second and all later ones are approved. The empty case has to return
    // earlier, or size() - 1 would wrap around. The caller holds m_mutex.
    const Outcome outcome = m_outcomes[std::min(m_nextOutcome, m_outcomes.size() - 1)];
    ++m_nextOutcome;
    return outcome;
}

SKTransactionPtr LocalStore::MakeTransaction(const std::string& productIdentifier, int quantity, Outcome outcome)
{
    auto transaction = std::make_shared<SKPaymentTransaction>();
    // A failed transaction uses up a number too. The caller must hold m_mutex, which guards the
    // counter.
    transaction->transactionIdentifier = std::to_string(m_nextId++);
    transaction->productIdentifier = productIdentifier;
    transaction->quantity = quantity;
    transaction->transactionDate = DateText(std::time(nullptr));
    if (outcome == Outcome::Approve) {
        transaction->transactionState = SKPaymentTransactionStatePurchased;
        transaction->transactionReceipt = ReceiptText(transaction->transactionIdentifier, productIdentifier,
                                                      transaction->transactionDate, quantity);
    } else {
        transaction->transactionState = SKPaymentTransactionStateFailed;
        transaction->error = ErrorOf(outcome);
    }
    return transaction;
}

void LocalStore::addPayment(const std::string& productIdentifier, int quantity)
{
    SKTransactionPtr transaction;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const bool known = std::any_of(m_catalogue.begin(), m_catalogue.end(), [&](const SKProduct& product) {
            return product.productIdentifier == productIdentifier;
        });
        // A product outside the catalogue fails without using up a scripted outcome, so the script
        // stays in step with the payments for known products.
        const Outcome outcome = known ? NextOutcome() : Outcome::Fail;
        LOG_I("local store: payment for %s", productIdentifier.c_str());
        transaction = MakeTransaction(productIdentifier, std::max(1, quantity), outcome);
        m_payments.push_back(productIdentifier);
        // Only purchases wait to be finished; a failed transaction is delivered once and not kept.
        if (transaction->transactionState == SKPaymentTransactionStatePurchased) {
            if (m_unfinished.size() < kMaxUnfinished)
                m_unfinished.push_back(transaction);
        }
        // Saved even after a failure, because the identifier counter has moved, and before
        // Deliver, so the write is attempted before an observer hears of the purchase.
        SaveLocked();
    }
    Deliver(nullptr, {transaction});
}

void LocalStore::finishTransaction(const SKPaymentTransaction& transaction)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Matched by identifier rather than by address, so a copy of the transaction finishes it as
    // well.
    auto it = std::find_if(m_unfinished.begin(), m_unfinished.end(), [&](const SKTransactionPtr& known) {
        return known->transactionIdentifier == transaction.transactionIdentifier;
    });
    // Recorded before the early return, so finishing a failed transaction shows up too, and only
    // once per identifier. The iterator into m_unfinished stays valid because m_finished is a
    // separate list.
    if (std::find(m_finished.begin(), m_finished.end(), transaction.transactionIdentifier) == m_finished.end())
        m_finished.push_back(transaction.transactionIdentifier);
    if (it == m_unfinished.end())
        return;
    m_unfinished.erase(it);
    SaveLocked();
}

void LocalStore::startProductsRequest(const std::set<std::string>& identifiers, SKProductsRequestDelegate* delegate)
{
    if (!delegate)
        return;
    // The answer is fixed now: asking for a and b with only a in the catalogue gives one product
    // and b as invalid, whatever the catalogue holds when the delegate is called.
    SKProductsResponse response;
    uint64_t request = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const std::string& id : identifiers) {
            auto it = std::find_if(m_catalogue.begin(), m_catalogue.end(),
                                   [&](const SKProduct& product) { return product.productIdentifier == id; });
            if (it != m_catalogue.end())
                response.products.push_back(*it);
            else
                response.invalidProductIdentifiers.push_back(id);
        }
        request = m_nextRequest++;
        // Filed under a number of its own, so one delegate can have several requests waiting and
        // the posted task can tell whether its request was withdrawn.
        m_requests[request] = delegate;
    }
    UiDispatcher::Instance().Post([this, request, response] {
        SKProductsRequestDelegate* target = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto it = m_requests.find(request);
            if (it == m_requests.end())
                return; // withdrawn meanwhile
            target = it->second;
            // Removed before the call, which is made outside the lock, so the delegate may start
            // or cancel requests from its handler.
            m_requests.erase(it);
        }
        target->productsRequestDidReceiveResponse(response);
    });
}

void LocalStore::cancelProductsRequests(SKProductsRequestDelegate* delegate)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_requests.begin(); it != m_requests.end();)
        it = it->second == delegate ? m_requests.erase(it) : std::next(it);
}

// Posts the transactions to the one observer given, or to all when only is null. Call it without
// m_mutex, which the posted task takes itself.
void LocalStore::Deliver(SKPaymentTransactionObserver* only, const SKTransactionList& transactions)
{
    UiDispatcher::Instance().Post([this, only, transactions] {
        std::vector<SKPaymentTransactionObserver*> observers;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The list is read when the task runs, so an observer removed since the post is
            // skipped; only is compared and not used for the call. Working on a copy lets a
            // handler call finishTransaction or change the observers.
            observers = m_observers;
        }
        // Observers are added and removed on this thread, so none goes away while it is called.
        for (SKPaymentTransactionObserver* observer : observers)
            if (!only || observer == only)
                observer->paymentQueueUpdatedTransactions(transactions);
    });
}

} // namespace platform
