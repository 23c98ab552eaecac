/*
 * Holds the fixed catalogue of transaction kinds and the chart of accounts that drive the ledger
 * windows. Each generic kind is one row of a compact text table, which kindOf turns into a
 * TransactionKind on first use by parsing the letter codes into captions, name-type scopes, field
 * groups and rules. Lookups then go by number, by account pair or by menu path. A second list
 * describes the dedicated settlement and refund windows, each with the pair it lists and the pair
 * it posts. Every list is a function-local static, built on the first call and returned by
 * reference.
 */
#include "core/ledger/kinds.h"

#include <stdexcept>

#include "store/helpers.h"

namespace {

using namespace Account;

// One kind as written in the table below.
struct KindRow {
    // Must equal the row's position. TransactionKinds keeps table order and KindByNumber indexes
    // it by number, so a row out of place makes a lookup return a kind whose number field differs
    // from the one asked for.
    int number;
    const char* title;
    int from;
    int to;
    const char* nameTypes;    // "" none, "*" all, else the types offered: "4", "2,8,7"
    const char* nameCaption;  // nullptr "&From"; "-" no name field; else the caption
    char date;                // ' ' "&Date", 'C' of contribution, 'E' of expenditure
    const char* groups;       // letters K A V I P B M (see FieldGroup)
    // R memo required, D memo disabled, C candidate required, B new rows preset BENEFIT 'B',
    // U on its schedule only while unpaid
    const char* rules;
    const char* instruction;
    const char* menuPath;     // "" edit only
    const char* schedule;     // "" none
};

// clang-format off
const KindRow kKindRows[kKindCount] = {
    { 0, "Receive Individual/Personal/Family Contribution", kIndividualContributions, kCash, "1", nullptr, 'C', "KAV", "", "",
         "Contributions From / Individual / Receive", "A-2"},
    { 1, "Edit Individual/Personal/Family Contribution Refund", kCash, kIndividualContributions, "1", nullptr, 'C', "", "", "",
         "", "F-4"},
    { 2, "Record Aggregate Small Contributions", kSmallContributions, kCash, "", "-", 'C', "", "",
         "Enter the total of small contributions", "Contributions From / Small (Aggregate $100 or less)", "A-9"},
    { 3, "Receive PAC Contribution", kPACContributions, kCash, "2", nullptr, 'C', "KAV", "", "",
         "Contributions From / PAC / Receive", "A-4"},
    { 4, "Edit PAC Contribution Refund", kCash, kPACContributions, "2", nullptr, 'C', "", "", "", "", "F-4"},
    { 5, "Receive In-Kind Contribution", kInKindReceived, kCash, "*", nullptr, 'C', "I", "", "",
         "Contributions From / In-Kind Contribution", "E"},
    { 6, "Update In-Kind Expenditure", kCash, kInKindExpended, "*", nullptr, 'E', "I", "", "", "", "E"},
    { 7, "Independent Expenditures", kCash, kIndependentExpenditures, "4", "Vendor", ' ', "PM", "CB", "",
         "Expenditures / Independent Expenditure", "D-3"},
    { 8, "Receive Campaign Expenses Loans", kCampaignLoansReceived, kCash, "*", nullptr, ' ', "", "", "",
         "Loans / Campaign Expense Loan / Receive", "C-1"},
    { 9, "Update Campaign Expenses Loan Interest", kCampaignLoansReceived, kLoanInterest, "*", nullptr, ' ', "", "", "",
         "", "C-1"},
    {10, "Edit Campaign Expenses Loan Repayment", kCash, kCampaignLoansReceived, "*", nullptr, ' ', "", "", "", "", "D-5"},
    {11, "Receive Non-Campaign Expenses Loans", kNonCampaignLoansReceived, kCash, "*", nullptr, ' ', "", "", "",
         "Loans / Non Campaign Expense Loan / Receive", "C-2"},
    {12, "Update Non-Campaign Expenses Loan Interest", kNonCampaignLoansReceived, kLoanInterest, "*", nullptr, ' ', "", "",
         "", "", "C-2"},
    {13, "Update Non-Campaign Expenses Loan Repayment", kCash, kNonCampaignLoansReceived, "*", nullptr, ' ', "", "", "",
         "", "D-5"},
    {14, "Enter Transferred Debt from Previous Committee", kPreviousDebts, kPreviousDebtCounterpart, "4", nullptr, ' ', "",
         "", "", "Previous Committee / Enter Previous Debt(s)", ""},
    {15, "Update Transferred Debt from Previous Committee Payment", kCash, kPreviousDebts, "4", nullptr, ' ', "", "", "",
         "", "D-7"},
    {16, "Receive Rebates", kRebatesAndRefunds, kCash, "*", nullptr, ' ', "", "", "",
         "Expenditures / Receive Rebates or Refunds", "D-3B"},
    {17, "Receive Dividends or Interest", kDividendsAndInterest, kCash, "3", nullptr, ' ', "", "", "", "Interest", "F-2"},
    {18, "Other Disbursements", kCash, kOtherDisbursements, "*", "To", ' ', "", "", "", "Other / Disbursements", "D-7"},
    {19, "Update Previous Surplus", kPreviousSurplus, kCash, "*", "-", ' ', "", "D", "", "", ""},
    {20, "Loans Made By Committee", kCash, kLoansMade, "*", "To", ' ', "", "", "", "Loans / Committee Loan / Make Loan",
         "D-4"},
    {21, "Enter Bill for Goods or Services (Campaign)", kBills, kAccountsPayable, "4", nullptr, 'E', "", "RU", "",
         "Expenditures / Operating Expense on Credit", "F-3"},
    {22, "Update Bill Payment", kCash, kBills, "4", nullptr, 'E', "", "", "", "", "D-1"},
    {23, "Update Credit for Goods or Services (Campaign)", kAccountsPayable, kBills, "4", nullptr, 'E', "", "", "", "", ""},
    {24, "Receive Transfer From Another Committee", kTransfersFromCommittees, kCash, "2,8,7", "From", ' ', "", "", "",
         "Transfers / From Another Committee ID", "B"},
    {25, "Transfer To Another Committee", kCash, kTransfersToCommittees, "2,8,7", "To", ' ', "", "", "",
         "Transfers / To Another Committee ID", "D-6"},
    {26, "Other Receipts", kOtherReceipts, kCash, "*", nullptr, ' ', "", "", "", "Other / Non-Contribution Receipts", "F-1"},
    {27, "Record a Cash Operating Expense", kCash, kAccountsPayable, "4", "Payee", 'E', "K", "", "Enter expense",
         "Expenditures / Cash Operating Expense", "D-1"},
    {28, "Receive Candidate Committee Contribution", kCandidateCommitteeContributions, kCash, "7", nullptr, 'C', "KAV", "",
         "", "Contributions From / Candidate Committee / Receive", "A-3"},
    {29, "Edit Candidate Committee Contribution Refund", kCash, kCandidateCommitteeContributions, "7", nullptr, 'C', "", "",
         "", "", "F-4"},
    {30, "Receive Candidate/Family Contribution", kCandidateFamilyContributions, kCash, "5", nullptr, 'C', "KAV", "", "",
         "Contributions From / Candidate/Family / Receive", "A-1"},
    {31, "Edit Candidate/Family Contribution Refund", kCash, kCandidateFamilyContributions, "5", nullptr, 'C', "", "", "",
         "", "F-4"},
    {32, "Receive Party Contribution", kPartyContributions, kCash, "8", nullptr, 'C', "KAV", "", "",
         "Contributions From / Party / Receive", "A-5"},
    {33, "Edit Party Contribution Refund", kCash, kPartyContributions, "8", nullptr, 'C', "", "", "", "", "F-4"},
    {34, "Receive Partnership Contribution", kPartnershipContributions, kCash, "9", nullptr, 'C', "KAV", "", "",
         "Contributions From / Partnership / Receive", "A-6"},
    {35, "Edit Partnership Contribution Refund", kCash, kPartnershipContributions, "9", nullptr, 'C', "", "", "", "", "F-4"},
    {36, "Receive Corporation/LLC Contribution", kCorporationContributions, kCash, "10", nullptr, 'C', "K", "", "",
         "Contributions From / Corporation/LLC / Receive", "A-7"},
    {37, "Edit Corporation/LLC Contribution Refund", kCash, kCorporationContributions, "10", nullptr, 'C', "", "", "", "",
         "F-4"},
    {38, "Receive Labor Organization Contribution", kLaborOrganizationContributions, kCash, "11", nullptr, 'C', "KAV", "",
         "", "Contributions From / Labor Organization / Receive", "A-8"},
    {39, "Edit Labor Organization Contribution Refund", kCash, kLaborOrganizationContributions, "11", nullptr, 'C', "", "",
         "", "", "F-4"},
    {40, "Ballot Measure Expenditures", kCash, kBallotMeasureExpenditures, "4", "Vendor", ' ', "BM", "", "",
         "Expenditures / Ballot Measure Expenditure", "D-3A"},
    {41, "Recall Election Expenditures", kCash, kRecallElectionExpenditures, "4", "Vendor", ' ', "PM", "", "",
         "Expenditures / Recall Election Expenditure", "D-3"},
    {42, "Contribute to Candidate Committee", kCash, kToCandidateCommittees, "7", "To", 'C', "K", "", "",
         "Contributions To / Candidate Committee / Contribute To", "D-8c"},
    {43, "Refund contribution to Candidate Committee", kToCandidateCommittees, kCash, "7", "To", 'C', "", "", "", "", ""},
    {44, "Contribute to PAC", kCash, kToPACs, "2", "To", 'C', "K", "", "", "Contributions To / PAC / Contribute To", "D-8a"},
    {45, "Refund contribution to PAC", kToPACs, kCash, "2", nullptr, 'C', "", "", "", "", ""},
    {46, "Contribute to Party", kCash, kToParties, "8", "To", 'C', "K", "", "", "Contributions To / Party / Contribute To",
         "D-8b"},
    {47, "Refund contribution to Party", kToParties, kCash, "8", "To", 'C', "", "", "", "", ""},
    {48, "Record Aggregate Small Expenditures", kCash, kSmallExpenditures, "", "-", 'E', "K", "",
         "Enter the total of small expenses", "Expenditures / Small Expenditures", "D-2"},
};
// clang-format on

bool has(const char* letters, char letter) {
    // Scans a NUL-terminated code string. An empty string matches nothing, so a column written as
    // "" gives the kind none of that column's flags.
    for (const char* p = letters; *p; ++p) {
        if (*p == letter) return true;
    }
    return false;
}

// Letters may come in any order and unknown ones are ignored. For example, "KAV" gives
// CheckNumber, AdditionalInfo and EventInfo, and "PM" gives IndependentExpenditureInfo and
// AdvertisingInfo.
FieldGroups groupsOf(const char* letters) {
    FieldGroups g;
    if (has(letters, 'K')) g |= FieldGroup::CheckNumber;
    if (has(letters, 'A')) g |= FieldGroup::AdditionalInfo;
    if (has(letters, 'V')) g |= FieldGroup::EventInfo;
    if (has(letters, 'I')) g |= FieldGroup::InKindInfo;
    if (has(letters, 'P')) g |= FieldGroup::IndependentExpenditureInfo;
    if (has(letters, 'B')) g |= FieldGroup::BallotMeasureInfo;
    if (has(letters, 'M')) g |= FieldGroup::AdvertisingInfo;
    return g;
}

TransactionKind kindOf(const KindRow& row) {
    TransactionKind k;
    k.number = row.number;
    k.title = QString::fromUtf8(row.title);
    k.fromAccount = row.from;
    k.toAccount = row.to;

    // There are three cases: "" offers no names, "*" offers every type, and anything else is a
    // comma list read with toInt, so "2,8,7" becomes {2, 8, 7}.
    const QString types = QString::fromUtf8(row.nameTypes);
    if (types.isEmpty()) {
        k.nameScope = NameTypeScope::None;
    } else if (types == QLatin1String("*")) {
        k.nameScope = NameTypeScope::All;
    } else {
        k.nameScope = NameTypeScope::Listed;
        for (const QString& t : types.split(QLatin1Char(','))) k.nameTypes.append(t.toInt());
    }
    // Only a one-type list gets a single type: "4" gives 4, while "2,8,7", "*" and "" all give -1.
    k.singleNameType = k.nameTypes.size() == 1 ? k.nameTypes.first() : -1;

    // nullptr and "-" differ: the first yields the default caption, while the second hides the
    // name field and leaves nameCaption unset.
    if (row.nameCaption == nullptr) {
        k.nameCaption = QStringLiteral("&From");
    } else if (QLatin1String(row.nameCaption) == QLatin1String("-")) {
        k.nameHidden = true;
    } else {
        k.nameCaption = QString::fromUtf8(row.nameCaption);
    }

    // Any letter other than C or E, including the blank the table uses, falls back to the plain
    // date caption.
    switch (row.date) {
    case 'C': k.dateCaption = QStringLiteral("&Date of Contribution"); break;
    case 'E': k.dateCaption = QStringLiteral("&Date of Expenditure"); break;
    default: k.dateCaption = QStringLiteral("&Date"); break;
    }

    k.groups = groupsOf(row.groups);
    k.memoRequired = has(row.rules, 'R');
    k.memoDisabled = has(row.rules, 'D');
    k.candidateRequired = has(row.rules, 'C');
    // Only B sets newRowBenefit; every other kind keeps TransactionKind's default.
    if (has(row.rules, 'B')) k.newRowBenefit = QLatin1Char('B');
    k.scheduleOnlyWhileUnpaid = has(row.rules, 'U');
    k.instruction = QString::fromUtf8(row.instruction);
    k.menuPath = QString::fromUtf8(row.menuPath);
    k.schedule = QString::fromUtf8(row.schedule);
    return k;
}

// Each dedicated window lists rows of one account pair and posts its own rows with another. For
// example, Pay Bill lists kBills to kAccountsPayable and posts kCash to kBills. memo defaults to
// empty.
DedicatedKind dedicated(const char* menuPath, int listedFrom, int listedTo, int postedFrom, int postedTo,
                        MasterLink master, const char* schedule, const char* memo = "") {
    DedicatedKind d;
    d.menuPath = QString::fromUtf8(menuPath);
    d.listedFrom = listedFrom;
    d.listedTo = listedTo;
    d.postedFrom = postedFrom;
    d.postedTo = postedTo;
    d.master = master;
    d.schedule = QString::fromUtf8(schedule);
    d.memo = QString::fromUtf8(memo);
    return d;
}

}  // namespace

// True only for the bank and expense types; every other id, known or not, takes the out-less-in
// sign.
bool BalanceIsMoneyInLessOut(int accountTypeId) {
    return accountTypeId == AccountType::kBank || accountTypeId == AccountType::kExpense;
}

const QList<AccountInfo>& ChartOfAccounts() {
    // Built on the first call and kept for the program's life, so the returned reference can be
    // held. Each entry gives the account constant, a description, an optional caption and a type
    // id. Only the three contributions-to accounts have a caption, and most entries carry 0 as
    // their type.
    static const QList<AccountInfo> accounts = {
        {kPreviousDebtCounterpart,
         QStringLiteral("Counter-account of a debt taken over from a previous committee; not a real account"), {}, 0},
        {kCash, QStringLiteral("Cash: the committee's bank account"), {}, 0},
        {kSmallContributions, QStringLiteral("Aggregate small contributions"), {}, 0},
        {kIndividualContributions, QStringLiteral("Contributions from individuals"), {}, 0},
        {kCandidateFamilyContributions, QStringLiteral("Contributions from the candidate and family members"), {}, 0},
        {kPACContributions, QStringLiteral("Contributions from PACs"), {}, 0},
        {kCandidateCommitteeContributions, QStringLiteral("Contributions from candidate committees"), {}, 0},
        {kPartyContributions, QStringLiteral("Contributions from parties"), {}, 0},
        {kPartnershipContributions, QStringLiteral("Contributions from partnerships"), {}, 0},
        {kCorporationContributions, QStringLiteral("Contributions from corporations and LLCs"), {}, 0},
        {kLaborOrganizationContributions, QStringLiteral("Contributions from labor organizations"), {}, 0},
        {kDividendsAndInterest, QStringLiteral("Dividends and interest received"), {}, 0},
        {kOtherReceipts, QStringLiteral("Other (non-contribution) receipts"), {}, 0},
        {kCampaignLoansReceived, QStringLiteral("Campaign expense loans received"), {}, 0},
        {kNonCampaignLoansReceived, QStringLiteral("Non-campaign expense loans received"), {}, 0},
        {kLoansMade, QStringLiteral("Loans made by the committee"), {}, AccountType::kBank},
        {kBills, QStringLiteral("Operating expenses on credit (bills)"), {}, AccountType::kAccountsPayable},
        {kIndependentExpenditures, QStringLiteral("Independent expenditures"), {}, 0},
        {kLoanInterest, QStringLiteral("Interest accrued on loans received"), {}, 0},
        {kOtherDisbursements, QStringLiteral("Other disbursements"), {}, 0},
        {kSmallExpenditures, QStringLiteral("Aggregate small expenditures"), {}, 0},
        {kBallotMeasureExpenditures, QStringLiteral("Ballot measure expenditures"), {}, 0},
        {kRecallElectionExpenditures, QStringLiteral("Recall election expenditures"), {}, 0},
        {kInKindReceived, QStringLiteral("In-kind contributions received"), {}, 0},
        {kInKindExpended, QStringLiteral("In-kind contributions expended"), {}, 0},
        {kTransfersToCommittees, QStringLiteral("Transfers to other committees"), {}, 0},
        {kTransfersFromCommittees, QStringLiteral("Transfers from other committees"), {}, 0},
        {kPreviousSurplus, QStringLiteral("Surplus carried over from a previous campaign"), {}, 0},
        {kPreviousDebts, QStringLiteral("Debts transferred from a previous committee"), {}, 0},
        {kAccountsPayable, QStringLiteral("Accounts payable"), {}, AccountType::kExpense},
        {kRebatesAndRefunds, QStringLiteral("Rebates and refunds received"), {}, 0},
        {kToCandidateCommittees, QStringLiteral("Contributions to candidate committees"),
         QStringLiteral("Contributions to Candidate Committee"), AccountType::kExpense},
        {kToPACs, QStringLiteral("Contributions to PACs"), QStringLiteral("Contributions to PAC"), AccountType::kExpense},
        {kToParties, QStringLiteral("Contributions to parties"), QStringLiteral("Contributions to Party"),
         AccountType::kExpense},
    };
    return accounts;
}

QString FieldGroupCaption(FieldGroup group) {
    switch (group) {
    // The check number field has no group caption, so this returns an empty string. The trailing
    // return covers values outside the enum.
    case FieldGroup::CheckNumber: return QString();
    case FieldGroup::AdditionalInfo: return QStringLiteral("Additional Info");
    case FieldGroup::EventInfo: return QStringLiteral("Event Info");
    case FieldGroup::InKindInfo: return QStringLiteral("In-Kind Info");
    case FieldGroup::IndependentExpenditureInfo: return QStringLiteral("Independent Expenditure Info");
    case FieldGroup::BallotMeasureInfo: return QStringLiteral("Ballot Measure Info");
    case FieldGroup::AdvertisingInfo: return QStringLiteral("Advertising Info");
    }
    return QString();
}

// None offers nothing and All offers every id. Listed checks membership, so kind 24 offers types
// 2, 8 and 7 and no other.
bool TransactionKind::offersNameType(int nameTypeId) const {
    switch (nameScope) {
    case NameTypeScope::None: return false;
    case NameTypeScope::All: return true;
    case NameTypeScope::Listed: return nameTypes.contains(nameTypeId);
    }
    return false;
}

// For a kind with several types or none, this passes -1 to NameTypeCaption.
QString TransactionKind::nameTypeCaption() const { return NameTypeCaption(singleNameType); }

const QList<TransactionKind>& TransactionKinds() {
    // The lambda runs once, on the first call. Its list keeps table order, which is what lets
    // at(number) find kind number.
    static const QList<TransactionKind> kinds = [] {
        QList<TransactionKind> out;
        out.reserve(kKindCount);
        for (const KindRow& row : kKindRows) out.append(kindOf(row));
        return out;
    }();
    return kinds;
}

// Accepts 0 through kKindCount - 1, the positions of kKindRows.
bool IsKindNumber(int number) { return number >= 0 && number < kKindCount; }

const TransactionKind& KindByNumber(int number) {
    // Numbers outside that range throw std::out_of_range instead of indexing the list; -1 and
    // kKindCount are two such numbers.
    if (!IsKindNumber(number)) throw std::out_of_range("no transaction kind " + std::to_string(number));
    return TransactionKinds().at(number);
}

std::optional<int> KindForAccounts(int fromAccount, int toAccount) {
    // Scans in table order and returns the first kind whose From and To both match. A reversed
    // pair is a different kind: kinds 0 and 1 swap the same two accounts. A pair no kind uses,
    // such as the committee loan repayment's kLoansMade to kCash, gives nullopt.
    for (const TransactionKind& k : TransactionKinds()) {
        if (k.fromAccount == fromAccount && k.toAccount == toAccount) return k.number;
    }
    return std::nullopt;
}

QString NameTypeCaption(int nameTypeId) { return NameTypeName(nameTypeId); }

const QList<DedicatedKind>& DedicatedKinds() {
    static const QList<DedicatedKind> kinds = [] {
        using M = MasterLink;
        // Eight fixed entries come first. The two refund lists below add one entry per type, and
        // the in-kind expenditure and surplus entries close the list, 21 entries in all.
        QList<DedicatedKind> out = {
            dedicated("Expenditures / Pay Bill", kBills, kAccountsPayable, kCash, kBills, M::SettledRow, "D-1"),
            dedicated("Expenditures / Receive Credit from Vendor", kBills, kAccountsPayable, kAccountsPayable, kBills,
                      M::SettledRow, ""),
            dedicated("Previous Committee / Pay on Previous Debt(s)", kPreviousDebts, kPreviousDebtCounterpart, kCash,
                      kPreviousDebts, M::SettledRow, "D-7"),
            dedicated("Loans / Campaign Expense Loan / Repay", kCampaignLoansReceived, kCash, kCash,
                      kCampaignLoansReceived, M::SettledRow, "D-5"),
            dedicated("Loans / Campaign Expense Loan / Accrue Interest", kCampaignLoansReceived, kCash,
                      kCampaignLoansReceived, kLoanInterest, M::SettledRow, "C-1"),
            dedicated("Loans / Non Campaign Expense Loan / Repay", kNonCampaignLoansReceived, kCash, kCash,
                      kNonCampaignLoansReceived, M::SettledRow, "D-5"),
            dedicated("Loans / Non Campaign Expense Loan / Accrue Interest", kNonCampaignLoansReceived, kCash,
                      kNonCampaignLoansReceived, kLoanInterest, M::SettledRow, "C-2"),
            // The repayment's pair is no kind of the generic window: it is edited in the general
            // transaction window.
            dedicated("Loans / Committee Loan / Receive Repayment", kCash, kLoansMade, kLoansMade, kCash, M::SettledRow,
                      "F-2"),
        };
        const struct {
            const char* menuPath;
            ContributorType type;
        } refunds[] = {
            {"Contributions From / Individual / Refund", ContributorType::Individual},
            {"Contributions From / Candidate/Family / Refund", ContributorType::CandidateFamily},
            {"Contributions From / Candidate Committee / Refund", ContributorType::CandidateCommittee},
            {"Contributions From / PAC / Refund", ContributorType::PAC},
            {"Contributions From / Party / Refund", ContributorType::Party},
            {"Contributions From / Partnership / Refund", ContributorType::Partnership},
            {"Contributions From / Corporation/LLC / Refund", ContributorType::CorporationLLC},
            {"Contributions From / Labor Organization / Refund", ContributorType::LaborOrganization},
        };
        // A contribution refund lists receipts from the contributor's account into kCash and posts
        // the reverse pair, linked to itself, on schedule F-4.
        for (const auto& r : refunds) {
            const int account = RefundContributorAccount(r.type);
            out.append(dedicated(r.menuPath, account, kCash, kCash, account, M::Itself, "F-4"));
        }
        const struct {
            const char* menuPath;
            RecipientCommittee type;
        } refundsFrom[] = {
            {"Contributions To / Candidate Committee / Refund From", RecipientCommittee::CandidateCommittee},
            {"Contributions To / PAC / Refund From", RecipientCommittee::PAC},
            {"Contributions To / Party / Refund From", RecipientCommittee::Party},
        };
        // The mirror case: a refund from a recipient lists payments from kCash to its account and
        // posts that account back to kCash, with no schedule.
        for (const auto& r : refundsFrom) {
            const int account = ContributionToAccount(r.type);
            out.append(dedicated(r.menuPath, kCash, account, account, kCash, M::Itself, ""));
        }
        out.append(dedicated("Expenditures / In-Kind Expenditure", kInKindReceived, kCash, kCash, kInKindExpended,
                             M::SettledRow, "E"));
        // The only entry that presets a memo.
        out.append(dedicated("Previous Committee / Set Previous Campaign Surplus", 0, 0, kPreviousSurplus, kCash,
                             M::Itself, "", "Previous surplus"));
        return out;
    }();
    return kinds;
}

const DedicatedKind* DedicatedKindByMenuPath(const QString& menuPath) {
    // Compares with exact, case-sensitive QString equality. The returned pointer aims into the
    // static list, so it stays valid; nullptr means no dedicated window has that path.
    for (const DedicatedKind& d : DedicatedKinds()) {
        if (d.menuPath == menuPath) return &d;
    }
    return nullptr;
}

int RefundContributorAccount(ContributorType type) {
    switch (type) {
    case ContributorType::Individual: return kIndividualContributions;
    case ContributorType::CandidateFamily: return kCandidateFamilyContributions;
    case ContributorType::CandidateCommittee: return kCandidateCommitteeContributions;
    case ContributorType::PAC: return kPACContributions;
    case ContributorType::Party: return kPartyContributions;
    case ContributorType::Partnership: return kPartnershipContributions;
    case ContributorType::CorporationLLC: return kCorporationContributions;
    case ContributorType::LaborOrganization: return kLaborOrganizationContributions;
    }
    // Reached only for a value outside the enum, which yields 0.
    return 0;
}

int ContributionToAccount(RecipientCommittee type) {
    switch (type) {
    case RecipientCommittee::CandidateCommittee: return kToCandidateCommittees;
    case RecipientCommittee::PAC: return kToPACs;
    case RecipientCommittee::Party: return kToParties;
    }
    return 0;
}
