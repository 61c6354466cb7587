#pragma once
#include "Game/storekit/PaymentQueue.h"

#include <set>
#include <string>

using CStoreProductCallback = void (*)(const std::vector<SKProduct>& products, void* caller);
using CStoreTransactionCallback = void (*)(const SKTransactionList& transactions, void* caller);

// The wrapper of the platform store: product requests, payments, and the sorting of each
// payment-queue update. UI thread only.
class CStore : public SKPaymentTransactionObserver, public SKProductsRequestDelegate {
public:
    CStore() = default;
    ~CStore() override;
    CStore(const CStore&) = delete;
    CStore& operator=(const CStore&) = delete;

    // One caller slot serves both callbacks.
    void setCallbackProduct(CStoreProductCallback callback, void* caller);
    void setCallbackTransaction(CStoreTransactionCallback callback, void* caller);
    void requestProductData(const std::set<std::string>& identifiers);
    void buy(const std::string& productIdentifier);
    void confirmTransactionCompleted(const SKPaymentTransaction& transaction);
    void completeTransaction(const SKTransactionList& transactions);

    void productsRequestDidReceiveResponse(const SKProductsResponse& response) override;
    void paymentQueueUpdatedTransactions(const SKTransactionList& transactions) override;
    void paymentQueueRemovedTransactions(const SKTransactionList& transactions) override;

    // The local time as ctime writes it, for the store's log lines.
    static std::string NowText();

private:
    CStoreProductCallback m_callbackProduct = nullptr;
    CStoreTransactionCallback m_callbackTransaction = nullptr;
    void* m_caller = nullptr;
};
