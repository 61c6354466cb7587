#pragma once
// The platform store as the purchase client sees it, under the platform's own names: products,
// payments, the default payment queue and its transactions. The platform registers its queue at
// start-up; every call on it and every callback from it happens on the UI thread.
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Transaction states as the platform numbers them.
enum SKPaymentTransactionState {
    SKPaymentTransactionStatePurchasing = 0,
    SKPaymentTransactionStatePurchased = 1,
    SKPaymentTransactionStateFailed = 2,
    SKPaymentTransactionStateRestored = 3,
};

// Error codes of a failed payment that the client tells apart.
constexpr int SKErrorPaymentCancelled = 2;
constexpr int SKErrorNotConnectedToInternet = -1009;

struct SKError {
    int code = 0;
    std::string localizedDescription;
    std::string localizedFailureReason;
};

struct SKPaymentTransaction {
    int transactionState = SKPaymentTransactionStatePurchasing;
    std::string transactionIdentifier;
    std::string productIdentifier; // the payment's
    int quantity = 1;              // the payment's
    std::string transactionDate;   // the date's standard text description
    std::string transactionReceipt; // receipt bytes
    std::optional<SKError> error;
};
using SKTransactionPtr = std::shared_ptr<const SKPaymentTransaction>;
using SKTransactionList = std::vector<SKTransactionPtr>;

struct SKProduct {
    std::string productIdentifier;
    std::string localizedTitle;
    std::string localizedDescription;
    std::string price;       // decimal text, e.g. "0.99"
    std::string priceLocale; // e.g. "en_US"
};

struct SKProductsResponse {
    std::vector<SKProduct> products;
    std::vector<std::string> invalidProductIdentifiers;
};

class SKPaymentTransactionObserver {
public:
    virtual ~SKPaymentTransactionObserver() = default;
    virtual void paymentQueueUpdatedTransactions(const SKTransactionList& transactions) = 0;
    virtual void paymentQueueRemovedTransactions(const SKTransactionList& /*transactions*/) {}
};

class SKProductsRequestDelegate {
public:
    virtual ~SKProductsRequestDelegate() = default;
    virtual void productsRequestDidReceiveResponse(const SKProductsResponse& response) = 0;
};

class SKPaymentQueue {
public:
    virtual ~SKPaymentQueue() = default;

    // The platform's queue, or null on a build without one.
    static SKPaymentQueue* defaultQueue();
    static void SetDefaultQueue(SKPaymentQueue* queue);

    // Unfinished transactions are delivered again to an observer that registers.
    virtual void addTransactionObserver(SKPaymentTransactionObserver* observer) = 0;
    virtual void removeTransactionObserver(SKPaymentTransactionObserver* observer) = 0;
    virtual void addPayment(const std::string& productIdentifier, int quantity) = 0;
    // Finishing a transaction twice does nothing the second time.
    virtual void finishTransaction(const SKPaymentTransaction& transaction) = 0;
    // Sets a product request running; its answer comes later unless the delegate is withdrawn first.
    virtual void startProductsRequest(const std::set<std::string>& identifiers, SKProductsRequestDelegate* delegate) = 0;
    virtual void cancelProductsRequests(SKProductsRequestDelegate* delegate) = 0;
};
