#pragma once
#include "Game/storekit/PaymentQueue.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// The platform store of this build: a payment queue on the UI thread with a catalogue and
// scripted payment outcomes, from platform.conf:
//   [store]  product1 .. product32 = id, title, description, price, locale
//            outcome = approve | cancel | offline | fail   (a comma list: one per payment, the last repeats)
// Purchased transactions stay unfinished, kept in a file, until finished; an observer that
// registers gets them again. Every callback is posted to the UI thread.
class LocalStore : public SKPaymentQueue {
public:
    enum class Outcome { Approve, Cancel, Offline, Fail };
    static constexpr int kMaxProducts = 32;
    static constexpr const char* kStateFileName = "LocalStore.json";

    static LocalStore& Instance();

    // Catalogue and outcomes from the platform configuration; false (logged) for a bad entry,
    // which is left out.
    bool Configure();
    void SetCatalogue(const std::vector<SKProduct>& products);
    void ScriptOutcomes(const std::vector<Outcome>& outcomes);
    // Keeps the unfinished transactions in this file from now on, and loads those it holds.
    bool SetStatePath(const std::string& path);
    void Reset();

    static bool ParseProduct(const std::string& text, SKProduct& out);
    static bool ParseOutcomes(const std::string& text, std::vector<Outcome>& out);

    // What the store holds and did (tests).
    SKTransactionList Unfinished() const;
    std::vector<std::string> FinishedIds() const;
    // The product of every payment added, in order.
    std::vector<std::string> Payments() const;

    void addTransactionObserver(SKPaymentTransactionObserver* observer) override;
    void removeTransactionObserver(SKPaymentTransactionObserver* observer) override;
    void addPayment(const std::string& productIdentifier, int quantity) override;
    void finishTransaction(const SKPaymentTransaction& transaction) override;
    void startProductsRequest(const std::set<std::string>& identifiers, SKProductsRequestDelegate* delegate) override;
    void cancelProductsRequests(SKProductsRequestDelegate* delegate) override;

private:
    Outcome NextOutcome();
    SKTransactionPtr MakeTransaction(const std::string& productIdentifier, int quantity, Outcome outcome);
    void Deliver(SKPaymentTransactionObserver* only, const SKTransactionList& transactions);
    bool SaveLocked();

    mutable std::mutex m_mutex;
    std::vector<SKProduct> m_catalogue;
    std::vector<Outcome> m_outcomes;
    size_t m_nextOutcome = 0;
    uint64_t m_nextId = 1000;
    std::string m_statePath;
    SKTransactionList m_unfinished;
    std::vector<std::string> m_finished;
    std::vector<std::string> m_payments;
    std::vector<SKPaymentTransactionObserver*> m_observers;
    std::map<uint64_t, SKProductsRequestDelegate*> m_requests;
    uint64_t m_nextRequest = 1;
};

} // namespace platform
