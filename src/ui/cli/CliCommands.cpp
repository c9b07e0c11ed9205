// SPDX-License-Identifier: GPL-3.0-or-later
// The subcommand tables: one small function per action page, mapping long options to the
// page's control names. The page's defaults, checks and run apply unchanged; a command states its
// own Defaults only where a page default needs the screen to make sense.
#include "ui/cli/CliCommand.h"

#include <utility>

namespace brenvik {

namespace {

// Attached to -o on the utility pages: giving an output file also writes
// chkSameAsInput.Checked=False into the page state. The in-place tick is then cleared, and the run
// writes to the named file instead of replacing each input.
constexpr TCliImplied kNotInPlace{"chkSameAsInput", "Checked", "False"};

// Positional arguments become ticked items of the lvInputFiles list view and are made absolute,
// because Paths is true. The usage text defaults to "FILE..."; Remove passes "SUPPRESSION..."
// because its arguments are suppression lists, though they still land in lvInputFiles.
TCliInputs InputList(std::string_view usage = "FILE...") {
  // Aggregate order of TCliInputs: Kind, Controls, Usage, Paths.
  return {TCliInputKind::ListItems, {"lvInputFiles"}, usage, true};
}
// The arguments fill the listed edit boxes in order. For example, {"txtFirstFileName",
// "txtSecondFileName"} with "FIRST SECOND" puts the first argument in the first box and the second
// in the second. The arguments are file names and are made absolute.
TCliInputs InputEdits(std::vector<std::string_view> controls, std::string_view usage) {
  // `controls` is taken by value, so it can be moved into the result.
  return {TCliInputKind::Edits, std::move(controls), usage, true};
}

// Output, in-place and the options every utility page (input list + output or in place) has.
std::vector<TCliOption> UtilityOutput() {
  // Two options that both act on chkSameAsInput. -o fills txtOutputFileName and clears the tick
  // through kNotInPlace, while --in-place sets the tick. Randomize, Sort and Misc put these first
  // and append their own options.
  return {
      CliOutput("txtOutputFileName", {kNotInPlace}),
      CliTick("in-place", "chkSameAsInput", "replace each input with its result (a .bak backup is kept)")};
}

// `first` is taken by value so a temporary list is moved in and extended in place. The result
// keeps the tables' order: first's options, then second's.
std::vector<TCliOption> Join(std::vector<TCliOption> first, const std::vector<TCliOption>& second) {
  // Appends copies of `second`'s options; `second` itself is left unchanged.
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// The three-list form is used where a shared block such as DelimiterOptions sits between a page's
// own options.
std::vector<TCliOption> Join(std::vector<TCliOption> first, const std::vector<TCliOption>& second,
                             const std::vector<TCliOption>& third) {
  // The inner result is moved straight into the outer Join, so nothing is copied twice.
  return Join(Join(std::move(first), second), third);
}

// The field delimiter radio group and own-character edit shared by the Join Lists and Append Data pages.
std::vector<TCliOption> DelimiterOptions() {
  // --delimiter picks one of three radio buttons by word. --delimiter-char writes txtDelimiter and
  // also checks rbCharDelimiter while clearing the tab and comma buttons. So "--delimiter-char ;"
  // alone switches to the own-character delimiter without "--delimiter char".
  return {
      CliRadio("delimiter", "field delimiter",
               {{"tab", "rbTabDelimiter"}, {"comma", "rbCommaDelimiter"}, {"char", "rbCharDelimiter"}}),
      CliText("delimiter-char", "C", "txtDelimiter", "a delimiter of your own",
              CliRadioLines({"rbTabDelimiter", "rbCommaDelimiter", "rbCharDelimiter"}, "rbCharDelimiter"))};
}

// Input files go to the list and -o uses the default txtOutputFileName with no implied lines.
// Several value options also tick the check box that enables them. --rejected FILE sets
// txtRejectedFileName and ticks chkSaveRejected, and --max-length N sets udMaxLength and ticks
// chkMaxLength. --rejected and --removed are marked Writes for the --dry-run plan.
TCliCommand ExtractClean() {
  // Aggregate order: Name, ActionTitle, Summary, Inputs, Options. The fields after these keep
  // their defaults: no CSV results, no Defaults and no SortFirst steps.
  return {
      "extract-clean",
      "Extract And Clean",
      "extract and clean valid addresses from any text",
      InputList(),
      {CliOutput(),
       CliRadio("mode", "extract addresses from text, or clean address lists",
                {{"extract", "rbExtractMode"}, {"clean", "rbCleanMode"}}),
       CliRadio("extract", "every address of a line, or whole records",
                {{"all", "rbExtractAllEmails"}, {"records", "rbExtractRecords"}}),
       CliRadio("delimiter", "field delimiter of records",
                {{"tab", "rbDelimiterTab"}, {"comma", "rbDelimiterComma"}}),
       CliTick("append-filename", "chkAppendFilename", "append the input file name to each line"),
       WithRole(CliPath("rejected", "txtRejectedFileName", "save rejected addresses to FILE",
                        {{"chkSaveRejected", "Checked", "True"}}),
                TCliFileRole::Writes),
       CliTick("sort", "chkSort", "sort the result"),
       CliTick("remove-duplicates", "chkRemoveDuplicates", "remove duplicate addresses (with --sort)"),
       CliTick("by-domain", "chkSortByDomain", "sort by domain"),
       CliText("remove-small-domains", "N", "txtSmallDomainCount", "remove domains with few addresses",
               {{"chkRemoveSmallDomains", "Checked", "True"}}),
       CliCombo("small-domain-mode", "cbSmallDomainMode", "domains with N or fewer, or exactly N",
                {"equal-or-less", "exactly"}),
       WithRole(CliPath("removed", "txtRemovedFileName", "save addresses of removed small domains to FILE",
                        {{"chkSaveRemoved", "Checked", "True"}}),
                TCliFileRole::Writes),
       CliNumber("max-length", "N", "udMaxLength", "reject addresses longer than N",
                 {{"chkMaxLength", "Checked", "True"}}),
       CliTick("reject-dots", "chkRejectDots", "reject addresses with misplaced dots"),
       CliTick("reject-numeric-domains", "chkRejectNumericDomains", "reject numeric domains"),
       CliTick("reject-invalid-tld", "chkRejectInvalidTld", "reject unknown top-level domains"),
       CliTick("reject-numbers-only", "chkRejectNumbersOnly", "reject user names of digits only"),
       CliTick("allow-aol-spaces", "chkAllowAolSpaces", "accept AOL names with blanks"),
       CliText("reject-regex", "REGEX", "txtRejectRegexp", "reject addresses matching REGEX",
               {{"chkRejectRegexp", "Checked", "True"}}),
       CliTick("one-per-domain", "chkNoDuplicateDomains", "keep one address per domain"),
       CliTick("convert-oem", "chkConvertOem", "convert from the OEM code page"),
       CliText("skip-chars", "CHARS", "txtSkipChars", "characters to skip around addresses",
               {{"chkSkipChars", "Checked", "True"}})}};
}

// The -o, --sort and --remove-duplicates shared by the domain and IP extractors. This list is
// passed first to Join, so each page's own ticks follow it.
std::vector<TCliOption> ExtractItemOptions() {
  return {CliOutput(), CliTick("sort", "chkSort", "sort the result"),
          CliTick("remove-duplicates", "chkRemoveDuplicates", "remove duplicates (with --sort)")};
}

// Shared extraction options plus three domain-specific ticks; the input is the file list.
TCliCommand ExtractDomains() {
  // Here --split-by-suffix only ticks chkSplitBySuffix; no output role is attached to it.
  return {"extract-domains", "Extract Domains", "extract domain names from any text", InputList(),
          Join(ExtractItemOptions(),
               {CliTick("email-domains-only", "chkEmailDomainsOnly", "only domains of e-mail addresses"),
                CliTick("suppress-www", "chkSuppressWww", "drop a leading www."),
                CliTick("split-by-suffix", "chkSplitBySuffix", "one output file per public suffix")})};
}

// Shared extraction options plus a single tick limiting each line to its first IP.
TCliCommand ExtractIps() {
  // Input files go to lvInputFiles, as for the other extractors.
  return {"extract-ips", "Extract IPs", "extract IPv4 addresses from any text", InputList(),
          Join(ExtractItemOptions(),
               {CliTick("first-ip-only", "chkFirstIpOnly", "only the first IP of a line")})};
}

// The options Merge and Remove share. `output` is only the help text of -o, and `master` is the
// master file's role in the --dry-run plan. Merge passes ReadsAndReplaces, so the master is read
// and then replaced. Remove passes ReadsOrReplaces, so the master is replaced only when -o is
// absent.
std::vector<TCliOption> MasterListOptions(std::string_view output, TCliFileRole master) {
  // -o here has no implied lines, so unlike on the utility pages it touches no in-place tick.
  return {CliOutput("txtOutputFileName", {}, output),
          WithRole(CliPath("master", "txtMasterFileName", "the master list"), master),
          CliTick("sort-inputs", "chkSortInputFiles", "sort the input lists first"),
          CliTick("sort-master", "chkSortMasterFile", "sort the master list first"),
          CliTick("by-domain", "chkSortByDomain", "lists are sorted by domain"),
          CliTick("multi-column", "chkMultiColumnSupport", "lines are records with several fields")};
}

// Sort steps for the master-list pages. chkSortInputFiles sorts the input list (its empty Input
// means the list view). chkSortMasterFile sorts the file named in txtMasterFileName. These are the
// same ticks that --sort-inputs and --sort-master set.
const std::vector<TCliSortFirst> kMasterSortFirst{{"chkSortInputFiles", {}},
                                                  {"chkSortMasterFile", "txtMasterFileName"}};

// The command is built in a variable because SortFirst is the last field and is assigned after
// aggregate initialisation.
TCliCommand Merge() {
  // The --duplicates words select combo items by position: emails is 0, rows is 1, join is 2.
  // --custom-delimiters CHARS fills txtCustomDelimiters and ticks chkCustomDelimiters.
  TCliCommand command{
      "merge", "Merge E-Mail Lists", "merge new lists into a master list", InputList(),
      Join(MasterListOptions("the lines that were new to the master (the master itself is updated)",
                             TCliFileRole::ReadsAndReplaces),
           {CliCombo("duplicates", "cmbRemoveDuplicates",
                     "remove duplicate e-mails or rows, or join rows by e-mail", {"emails", "rows", "join"}),
            CliText("custom-delimiters", "CHARS", "txtCustomDelimiters", "read these characters as commas",
                    {{"chkCustomDelimiters", "Checked", "True"}})})};
  // Copies the shared sort steps into this command.
  command.SortFirst = kMasterSortFirst;
  // Returned by value; the caller stores it in the static command table.
  return command;
}

// The positional suppression lists are the page's input list. --removed fills txtRejectFileName
// with no implied tick. --domain appends ticked items to lvFilters. The four digest ticks are
// independent Tick options, and nothing in this table makes them exclusive.
TCliCommand Remove() {
  // Built in a variable for the same reason as Merge, so that SortFirst can be set after
  // initialisation.
  TCliCommand command{
      "remove", "Remove Addresses", "remove suppression lists and domains from a master list",
      InputList("SUPPRESSION..."),
      Join(MasterListOptions("the master without the suppressed lines (none: the master is replaced)",
                             TCliFileRole::ReadsOrReplaces),
           {WithRole(CliPath("removed", "txtRejectFileName", "save the removed lines to FILE"),
                     TCliFileRole::Writes),
            CliTick("remove-domains", "chkRemoveAlso", "also remove the listed domains"),
            CliItems("domain", "ENDING", "lvFilters", "a domain or address ending to remove (repeatable)"),
            CliTick("md5", "chkMD5", "suppression lists are MD5 digests"),
            CliTick("sha1", "chkSHA1", "suppression lists are SHA-1 digests"),
            CliTick("sha256", "chkSHA256", "suppression lists are SHA-256 digests"),
            CliTick("sha512", "chkSHA512", "suppression lists are SHA-512 digests"),
            CliTick("lower-case", "chkLowerCaseBeforeHashing", "lower-case addresses before hashing")})};
  // Same sort steps as Merge, because both pages carry the sort ticks from MasterListOptions.
  command.SortFirst = kMasterSortFirst;
  // Returned by value into the command table.
  return command;
}

// Builds the "filter" and "keep" commands, which both run the Filter Addresses page. `mode` names
// the radio button that command selects. For "keep", Defaults become rbKeepAddresses Checked True
// and rbFilterAddresses Checked False, put over the page defaults before the command line.
TCliCommand FilterOrKeep(std::string_view name, std::string_view mode, std::string_view summary) {
  // A single input file goes to txtInputFileName. Repeatable --domain-file values become items of
  // lvInputFiles and are marked Reads. --threads accepts only whole numbers from 1 to 64.
  TCliCommand command{
      name,
      "Filter Addresses",
      summary,
      InputEdits({"txtInputFileName"}, "FILE"),
      {CliOutput("txtOutputFileName", {}, "the lines that pass"),
       WithRole(CliPath("removed", "txtRejectFileName", "save the other lines to FILE"),
                TCliFileRole::Writes),
       WithRole(CliItems("domain-file", "FILE", "lvInputFiles",
                         "a file of domains in its first column (repeatable)"),
                TCliFileRole::Reads),
       CliItems("ending", "ENDING", "lvFilters", "an address ending (repeatable)"),
       CliItems("match", "PATTERN", "lvFilters2",
                "a search string, ^anchored$, or /expression/flags (repeatable)"),
       WithRole(CliPath("patterns-file", "txtStringsFileName", "search strings and expressions from FILE",
                        {{"chkStringsFileName", "Checked", "True"}}),
                TCliFileRole::Reads),
       CliTick("at-prefix", "chkAddAtPrefix", "domain-file entries match whole domains only"),
       CliTick("dot-prefix", "chkAddDotPrefix", "domain-file entries match subdomains too"),
       CliTick("multi-column", "chkMultiColumnSupport", "lines are records with several fields"),
       CliTick("whole-lines", "chkFilterInWholeLines", "match strings in whole lines (multi-column)"),
       CliText("in-fields", "LIST", "txtFilterInFields", "match strings in these fields (multi-column)",
               {{"chkFilterInFields", "Checked", "True"}}),
       CliTick("append-domain-columns", "chkAppendDomainColumns",
               "append the domain file's other columns (keep, multi-column)"),
       WithRange(CliText("threads", "N", "txtFilterThreads", "matching threads"), 1, 64)}};
  // One page, two commands: the command names the mode.
  command.Defaults = CliRadioLines({"rbKeepAddresses", "rbFilterAddresses"}, mode);
  // Defaults are set, so the command now carries its own mode.
  return command;
}

// --every, --random and --block each fill their own edit box and check their radio button,
// clearing the other two. Giving the count therefore also chooses the mode. --start-address and
// --block-address only fill text and select no mode.
TCliCommand Sample() {
  // The whole mode group; each CliRadioLines call clears every button here except the one chosen.
  const std::vector<std::string_view> modes{"rbSelectEvery", "rbRandom", "rbConsecutiveBlock"};
  // Aggregate initialisation; no Defaults or SortFirst steps.
  return {
      "sample",
      "Make Sample",
      "take every N-th line, a random sample or a block",
      InputEdits({"txtInputFileName"}, "FILE"),
      {CliOutput(),
       CliText("every", "N", "txtEvery", "every N-th line", CliRadioLines(modes, "rbSelectEvery")),
       CliText("start-address", "ADDRESS", "txtEveryStartAddress", "start from this address (with --every)"),
       CliText("random", "N", "txtRandom", "a random sample of N lines", CliRadioLines(modes, "rbRandom")),
       CliText("block", "N", "txtConsecutiveBlock", "N consecutive lines",
               CliRadioLines(modes, "rbConsecutiveBlock")),
       CliText("block-address", "ADDRESS", "txtConsecutiveBlockAddress", "the block starts at this address"),
       CliTick("multi-column", "chkMultiColumnSupport", "lines are records with several fields")}};
}

// -o also ticks chkOutputFile, the tick --output-file sets, so naming the file turns the
// whole-list output on. --field N checks rbSeparateByField among the four modes. Each --domain
// ticks chkSeparateFilesForDomains, so listing a domain works without --listed-domains. The
// explicit 0 separator is there only to reach the implies argument.
TCliCommand Separate() {
  // The four buttons behind --mode's words; --field clears all but rbSeparateByField.
  const std::vector<std::string_view> modes{"rbSeparateSort", "rbSeparateRand", "rbSeparateByField",
                                            "rbRandomize"};
  // --output-dir is marked WritesInDir, since the group files are written into that folder rather
  // than to one file.
  return {
      "separate",
      "Separate Emails",
      "one file per listed domain, any domain, country code or field value",
      InputEdits({"txtInputFileName"}, "FILE"),
      {CliOutput("txtOutputFileName", {{"chkOutputFile", "Checked", "True"}},
                 "the whole list in the mode's order"),
       CliTick("output-file", "chkOutputFile", "write the whole list to the output file"),
       WithRole(CliPath("output-dir", "txtOutputDir", "the folder of the group files"),
                TCliFileRole::WritesInDir),
       CliRadio("mode", "by domain sorted or randomized, by field, or randomize the whole file",
                {{"sort", "rbSeparateSort"},
                 {"randomize", "rbSeparateRand"},
                 {"field", "rbSeparateByField"},
                 {"randomize-file", "rbRandomize"}}),
       CliText("field", "N", "txtSeparateByField", "one file per value of field N",
               CliRadioLines(modes, "rbSeparateByField")),
       CliTick("remove-duplicates", "chkRemoveDuplicates", "de-duplicate the output files (mode sort)"),
       CliTick("dedup", "chkDeDup", "de-duplicate (mode field)"),
       CliTick("strip-url-domain", "chkStripURLDomain", "reduce a URL field to its host (mode field)"),
       CliTick("randomize-misc", "chkRandomizeMisc", "randomize the misc. file too (mode randomize)"),
       CliItems("domain", "ENDING", "lvDomains", "one file for this domain (repeatable)", 0,
                {{"chkSeparateFilesForDomains", "Checked", "True"}}),
       CliTick("listed-domains", "chkSeparateFilesForDomains", "one file per listed domain"),
       CliTick("any-domain", "chkSeparateFilesForAll", "one file per domain met"),
       CliTick("countries", "chkSeparateFilesForEachCountry", "one file per country code"),
       WithRole(CliPath("misc", "txtMiscFileName", "the lines in no group go to FILE"), TCliFileRole::Writes),
       CliNumber("random-packets", "N", "udRandomPacketSize", "the output file as random packets of N lines",
                 {{"chkRandomPackets", "Checked", "True"}}),
       CliTick("multi-column", "chkMultiColumnSupport", "lines are records with several fields")}};
}

// --criterion selects combo items by position: fixed-even is 0, fixed-random 1, all-every 2,
// consecutive-every 3, random-every 4. --number is free text with no range.
TCliCommand Seed() {
  // Seed addresses are repeatable ticked items of lvAddresses.
  return {"seed",
          "Seed Addresses",
          "put seed addresses into a list",
          InputEdits({"txtInputFileName"}, "FILE"),
          {CliOutput(), CliItems("seed", "ADDRESS", "lvAddresses", "a seed address (repeatable)"),
           CliCombo("criterion", "cmbSeedCriterion", "how seeds are spread",
                    {"fixed-even", "fixed-random", "all-every", "consecutive-every", "random-every"}),
           CliText("number", "N", "txtSeedNumber", "times per seed, or X of \"every X addresses\"")}};
}

// Builds two commands for two pages. When `intoFile` is true, -o is added. Otherwise
// CountResultsCsv is set, and the results that the page shows on screen are written as CSV.
TCliCommand Count(std::string_view name, std::string_view title, std::string_view summary, bool intoFile) {
  // --domain ticks chkFilterCount through its implied line, as --listed-domains also can.
  TCliCommand command{
      name,
      title,
      summary,
      InputList(),
      {CliRadio("count", "count lines, or addresses per domain",
                {{"lines", "rbCountLines"}, {"addresses", "rbCountAddresses"}}),
       CliTick("listed-domains", "chkFilterCount", "count only the domains given by --domain"),
       CliItems("domain", "ENDING", "lvFilters", "count only this domain or address ending (repeatable)", 0,
                {{"chkFilterCount", "Checked", "True"}}),
       CliTick("multi-column", "chkMultiColumnSupport", "lines are records with several fields"),
       CliTick("by-number", "chkSortByNumber", "largest counts first")}};
  // On screen the domain filter starts ticked with a list the user fills in; here it would count
  // nothing unless --domain is given, so all domains are counted by default.
  command.Defaults = {{"chkFilterCount", "Checked", "False"}};
  // -o is inserted at the front so it is the first option of count-into-file.
  if (intoFile)
    command.Options.insert(command.Options.begin(), CliOutput());
  else
    command.CountResultsCsv = true;
  // The Defaults untick chkFilterCount, and --domain ticks it again, so without --domain every
  // domain is counted.
  return command;
}

// -o is marked WritesParts: numbered part files are written beside the given name. --lines and
// --files each check their own radio button. --random-min and --random-max both tick
// chkRandomNumberOfAddresses, so either one alone turns random sizes on.
TCliCommand Split() {
  // The two-button group whose selection follows --lines or --files.
  const std::vector<std::string_view> modes{"rbNumberOfAddresses", "rbNumberOfFiles"};
  // The single input file goes to txtInputFileName.
  return {"split",
          "Split File",
          "cut a file into numbered parts",
          InputEdits({"txtInputFileName"}, "FILE"),
          {WithRole(CliOutput(), TCliFileRole::WritesParts),
           CliText("lines", "N", "txtNumberOfAddresses", "N lines per part",
                   CliRadioLines(modes, "rbNumberOfAddresses")),
           CliText("files", "N", "txtNumberOfFiles", "N parts of equal size",
                   CliRadioLines(modes, "rbNumberOfFiles")),
           CliText("random-min", "N", "txtNumberOfAddresses1", "random part sizes from N",
                   {{"chkRandomNumberOfAddresses", "Checked", "True"}}),
           CliText("random-max", "N", "txtNumberOfAddresses2", "random part sizes up to N",
                   {{"chkRandomNumberOfAddresses", "Checked", "True"}}),
           CliTick("preserve-header", "chkPreserveHeaderRow", "repeat the first line in every part")}};
}

// Two positional files fill txtFirstFileName and then txtSecondFileName. --fields-first and
// --fields-second tick their enabling check boxes. The three-way Join places the delimiter options
// between the field options and the keep-unpartnered ticks.
TCliCommand JoinLists() {
  // Usage "FIRST SECOND" matches the two edit boxes in order.
  return {"join", "Join Lists", "join the lines of two lists by their first field",
          InputEdits({"txtFirstFileName", "txtSecondFileName"}, "FIRST SECOND"),
          Join({CliOutput(),
                CliText("fields-first", "LIST", "txtFieldsFirst",
                        "fields of the first list (\"*\", \"n\", \"a-b\")",
                        {{"chkFieldsFirst", "Checked", "True"}}),
                CliText("fields-second", "LIST", "txtFieldsSecond", "fields of the second list",
                        {{"chkFieldsSecond", "Checked", "True"}})},
               DelimiterOptions(),
               {CliTick("all-first", "chkAllFirstLines", "keep first-list lines without a partner"),
                CliTick("all-second", "chkAllSecondLines", "keep second-list lines without a partner")})};
}

// Value options tick the check box that enables them. --catch-all-file ticks both chkCatchAll and
// chkSaveCatchAll, so saving catch-all addresses also turns on the probe. --retry-delay and
// --retries tick chkRetryTemporary. --per-mx, --block-pause and --block-reply tick chkLimitPerMX.
// --greeting-domain, --proxy and --block-reply append memo lines.
TCliCommand VerifyEmails() {
  // Numeric texts such as --sessions and the time-outs carry no Range here, so they stay free
  // text.
  return {
      "verify-emails",
      "Verify Emails",
      "check through SMTP that the addresses have a mailbox",
      InputList(),
      {CliOutput("txtOutputFileName", {},
                 "the lines whose mailbox exists (\"{srcnum}\" in the name: one file per input)"),
       WithRole(CliPath("failed", "txtRejectFileName", "save the other lines to FILE",
                        {{"chkSaveRejected", "Checked", "True"}}),
                TCliFileRole::Writes),
       CliTick("fail-reason", "chkOutFailReason", "append the reason to each failed line"),
       CliItems("dns", "SERVER", "lvDNSServers", "a DNS server for the MX lookups (repeatable)"),
       CliItems("from", "ADDRESS", "lvFromAddresses",
                "a sender for MAIL FROM, as address[:domain[:proxy]] (repeatable, used in turn)"),
       CliText("sessions", "N", "txtParallelRequests", "SMTP sessions at the same time"),
       CliRadio("greeting", "the greeting and the domain it names",
                {{"helo-local", "rbHeloLocalDomain"},
                 {"helo-from", "rbHeloFromDomain"},
                 {"helo-custom", "rbHeloCustomDomain"},
                 {"ehlo-local", "rbEhloLocalDomain"},
                 {"ehlo-from", "rbEhloFromDomain"},
                 {"ehlo-custom", "rbEhloCustomDomain"}}),
       CliLines("greeting-domain", "DOMAIN", "memCustomDomains",
                "a domain for the helo-custom or ehlo-custom greeting (repeatable)"),
       CliLines("proxy", "PROXY", "memProxies",
                "check through this SOCKS5 proxy, host[:port[:user[:password]]] (repeatable, used in turn)",
                {{"chkProxies", "Checked", "True"}}),
       CliTick("log-proxy", "chkLogProxyUsage", "log which proxy each check used"),
       CliText("connect-timeout", "S", "txtConnectTimeout", "connect time-out in seconds"),
       CliText("idle-timeout", "S", "txtIdleTimeout", "idle time-out in seconds"),
       CliTick("smtp-log", "chkOutSMTPLog", "log every SMTP command and reply"),
       CliTick("catch-all", "chkCatchAll",
               "probe each domain once; addresses of catch-all domains get \"catch-all\""),
       WithRole(
           CliPath("catch-all-file", "txtCatchAllFileName", "save the addresses of catch-all domains to FILE",
                   {{"chkCatchAll", "Checked", "True"}, {"chkSaveCatchAll", "Checked", "True"}}),
           TCliFileRole::Writes),
       CliTick("retry", "chkRetryTemporary", "try lines refused with 4xx (greylisting) again within the run"),
       CliText("retry-delay", "S", "txtRetryDelay", "seconds before each retry",
               {{"chkRetryTemporary", "Checked", "True"}}),
       CliText("retries", "N", "txtRetryCount", "retries per line",
               {{"chkRetryTemporary", "Checked", "True"}}),
       CliText("per-mx", "N", "txtMXSessions", "at most N sessions per MX host at once",
               {{"chkLimitPerMX", "Checked", "True"}}),
       CliText("block-pause", "S", "txtBlockPause", "seconds an MX host rests after a block reply",
               {{"chkLimitPerMX", "Checked", "True"}}),
       CliLines("block-reply", "REGEX", "memBlockExpressions", "a 5xx reply that means blocked (repeatable)",
                {{"chkLimitPerMX", "Checked", "True"}}),
       CliTick("continue", "chkContinuePrevious",
               "skip lines already in the result files and append to them"),
       CliTick("rate", "chkShowRate", "show checks per second and the time left"),
       CliTick("port-check", "chkSelfCheck", "test outgoing port 25 before the first line"),
       CliText("port-check-host", "HOST[:PORT]", "txtSelfCheckHost", "the host the port test connects to",
               {{"chkSelfCheck", "Checked", "True"}})}};
}

// Two positional files fill txtInputFileName and then txtAppendFileName. --input-field and the
// other field options are Text options into combo boxes, so "3" selects the item whose text is 3.
// --match is a Combo, so text selects item 0 and ip-range item 1. --input-fields checks
// rbInputTheseFields and clears rbInputAllFields.
TCliCommand AppendData() {
  // Built in a variable so that SortFirst can be set afterwards.
  TCliCommand command{
      "append-data", "Append Data", "add the fields of matching rows of a second list, by text or IP range",
      InputEdits({"txtInputFileName", "txtAppendFileName"}, "INPUT APPEND"),
      Join({CliOutput(),
            CliText("input-field", "N", "cmbInputField", "the input list's field that is matched"),
            CliCombo("match", "cmbCriterion",
                     "the input field equals a field of the append list, or lies in an IP range",
                     {"text", "ip-range"}),
            CliText("append-field", "N", "cmbAppendField",
                    "the append list's field equal to the input field (text)"),
            CliText("range-from", "N", "cmbRangeFromField",
                    "the append list's field with the range's first address"),
            CliText("range-to", "N", "cmbRangeToField",
                    "the append list's field with the range's last address"),
            CliText("input-fields", "LIST", "txtInputFields", "write only these fields of the input list",
                    CliRadioLines({"rbInputAllFields", "rbInputTheseFields"}, "rbInputTheseFields")),
            CliText("append-fields", "LIST", "txtAppendFields", "write only these fields of the append list",
                    CliRadioLines({"rbAppendAllFields", "rbAppendTheseFields"}, "rbAppendTheseFields")),
            CliTick("sort-input", "chkSortInputFile", "sort the input list by its field first"),
            CliTick("sort-append", "chkSortAppendFile", "sort the append list by its field first"),
            CliTick("input-header", "chkSkipInputHeader", "the input list's first line is a header"),
            CliTick("append-header", "chkSkipAppendHeader", "the append list's first line is a header")},
           DelimiterOptions(),
           {CliTick("drop-unmatched", "chkRemoveNotMatched", "leave out input lines without a matching row"),
            WithRole(CliPath("unmatched", "txtNotMatchedFileName",
                             "save the input lines without a matching row to FILE"),
                     TCliFileRole::Writes)})};
  // Each sort tick is paired with the edit box of the file it sorts. These are the ticks set by
  // --sort-input and --sort-append.
  command.SortFirst = {{"chkSortInputFile", "txtInputFileName"}, {"chkSortAppendFile", "txtAppendFileName"}};
  // Returned by value into the command table.
  return command;
}

// The compared field goes into a combo box by its text. --rows checks rbKeep or rbRemove.
TCliCommand Correlated() {
  // Uses a single input edit box and no SortFirst steps.
  return {
      "correlated",
      "Correlated Data",
      "keep or remove the rows whose field shares N characters with other fields",
      InputEdits({"txtInputFileName"}, "FILE"),
      {CliOutput(), CliText("input-field", "N", "cmbInputField", "the field compared with the others"),
       CliText("fields", "LIST", "txtInputFields", "the fields it is compared with (\"*\", \"n\", \"a-b\")"),
       CliText("chars", "N", "txtCharsNum", "the number of characters in a row they must share"),
       CliRadio("rows", "keep or remove the rows with correlated fields",
                {{"keep", "rbKeep"}, {"remove", "rbRemove"}})}};
}

// The user-name file is the positional argument. --usernames2 and --usernames3 tick chkInputFile2
// and chkInputFile3 and are marked Reads. --range-from and --range-to both tick chkRange, and
// --split ticks chkSplit.
TCliCommand Build() {
  // Domains are repeatable ticked items of lvDomains.
  return {"build",
          "Build E-Mail List",
          "generate addresses from user names and domains",
          InputEdits({"txtInputFileName"}, "USERNAMES"),
          {CliOutput(),
           WithRole(CliPath("usernames2", "txtInputFileName2", "a second user-name file",
                            {{"chkInputFile2", "Checked", "True"}}),
                    TCliFileRole::Reads),
           WithRole(CliPath("usernames3", "txtInputFileName3", "a third user-name file",
                            {{"chkInputFile3", "Checked", "True"}}),
                    TCliFileRole::Reads),
           CliTick("column1", "chkOutputColumn1", "write the first user name as a column"),
           CliTick("column2", "chkOutputColumn2", "write the second user name as a column"),
           CliTick("column3", "chkOutputColumn3", "write the third user name as a column"),
           CliItems("domain", "DOMAIN", "lvDomains", "a domain to build addresses with (repeatable)"),
           CliText("range-from", "N", "txtRangeFrom", "first line of the user-name range",
                   {{"chkRange", "Checked", "True"}}),
           CliText("range-to", "N", "txtRangeTo", "last line of the user-name range",
                   {{"chkRange", "Checked", "True"}}),
           CliText("split", "N", "txtSplitLinesCount", "numbered output files of N lines",
                   {{"chkSplit", "Checked", "True"}}),
           CliTick("multi-column", "chkMultiColumnSupport", "user-name lines are records")}};
}

// UtilityOutput comes first. --suppress FILE ticks chkSuppress and is marked Reads. --suppressed
// has no implied tick, so it does not enable suppression by itself.
TCliCommand Randomize() {
  // Input files go to the list view; each can be replaced in place via --in-place.
  return {"randomize", "Randomize Lists", "put the lines of lists into random order", InputList(),
          Join(UtilityOutput(),
               {WithRole(CliPath("suppress", "txtSuppressionFile", "take out the lines listed in FILE",
                                 {{"chkSuppress", "Checked", "True"}}),
                         TCliFileRole::Reads),
                WithRole(CliPath("suppressed", "txtSuppressedFile", "save the lines taken out to FILE"),
                         TCliFileRole::Writes),
                CliTick("multi-column", "chkMultiColumnSupport", "lines are records with several fields")})};
}

// --column N accepts only whole numbers from 1 to 40 and ticks chkSortByColumn.
TCliCommand Sort() {
  // UtilityOutput first, then the sort options.
  return {"sort", "Sort Lists", "sort lists on disk, optionally without duplicates", InputList(),
          Join(UtilityOutput(),
               {CliTick("remove-duplicates", "chkRemoveDuplicates", "remove duplicate lines"),
                CliTick("by-domain", "chkSortByDomain", "sort by domain, then user name"),
                CliTick("multi-column", "chkMultiColumnSupport", "sort records by their address field"),
                WithRange(CliText("column", "N", "txtSortColumn", "sort by field N",
                                  {{"chkSortByColumn", "Checked", "True"}}),
                          1, 40),
                CliTick("count-duplicates", "chkCountDuplicates", "write each line with its count")})};
}

// --utility picks one of eleven radio buttons. Each option's parenthesis names the tool it serves.
// --hash selects items by position, from md5 as 0 to sha512 as 3. --hash-format maps its six words
// to items 0 to 5. --others and --salt tick their enabling check boxes.
TCliCommand Misc() {
  // UtilityOutput first, then the tool options.
  return {"misc", "Misc. Utilities", "line tools: extract, hash, prefix, replace, line breaks", InputList(),
          Join(UtilityOutput(),
               {CliRadio("utility", "the tool to run",
                         {{"usernames", "rbExtractUsernames"},
                          {"domains", "rbExtractDomains"},
                          {"fields", "rbExtractFields"},
                          {"hash", "rbCalculateHash"},
                          {"prefix", "rbAddPrefix"},
                          {"extension", "rbAddExtension"},
                          {"replace", "rbReplace"},
                          {"lines", "rbExtractLines"},
                          {"crlf", "rbToCRLF"},
                          {"cr", "rbToCR"},
                          {"lf", "rbToLF"}}),
                CliText("fields", "LIST", "txtExtractFields", "fields to extract (fields)"),
                CliCombo("hash", "cmbHashType", "digest (hash)", {"md5", "sha1", "sha256", "sha512"}),
                CliTick("0x", "chk0xPrefix", "digests with a 0x prefix (hash)"),
                CliCombo("hash-format", "cmbOutputFormat", "output columns (hash)",
                         {"hash", "email-hash", "line-hash", "hash-email", "hash-line", "hash-rest"}),
                CliText("salt", "TEXT", "txtSalt", "salt before hashing (hash)",
                        {{"chkSalt", "Checked", "True"}}),
                CliText("prefix", "TEXT", "txtPrefix", "text put before every line (prefix)"),
                CliText("extension", "TEXT", "txtExtension", "text put after every line (extension)"),
                CliCombo("replace-kind", "cmbReplaceKind", "replace text, blanks or a regular expression",
                         {"text", "blanks", "regex"}),
                CliText("search", "TEXT", "txtSearch", "what to replace (replace)"),
                CliText("replace-with", "TEXT", "txtReplaceWith", "replacement (replace)"),
                CliText("min-fields", "N", "cmbMinFields", "lines with at least N fields (lines)"),
                WithRole(CliPath("others", "txtOtherLinesFile", "save the other lines to FILE (lines)",
                                 {{"chkSaveOthers", "Checked", "True"}}),
                         TCliFileRole::Writes),
                CliTick("sort", "chkSort", "sort the result"),
                CliTick("remove-duplicates", "chkRemoveDuplicates", "remove duplicates (with --sort)"),
                CliTick("by-domain", "chkSortByDomain", "sort by domain"),
                CliTick("multi-column", "chkMultiColumnSupport", "lines are records with several fields"),
                CliText("modify-fields", "LIST", "txtModifyFields", "apply the tool to these fields only",
                        {{"chkModifyFields", "Checked", "True"}})})};
}

// --threads is a counter limited to 1 through 1000 and --timeout to 1 through 300. --dns appends
// lines to the scDNS memo and writes only CustomDNS=1 into the scOptions settings memo, leaving
// that memo's other lines as they are.
TCliCommand VerifyDomains() {
  // -o holds addresses of good domains. --good and --bad are separate Writes files for the domains
  // themselves.
  return {"verify-domains",
          "Verify Domains",
          "check the domains of addresses (or domain lists) through DNS",
          InputList(),
          {CliOutput("txtOutputFileName", {}, "the addresses of good domains (mode emails)"),
           WithRole(CliPath("good", "txtGoodFileName", "save good domains to FILE"), TCliFileRole::Writes),
           WithRole(CliPath("bad", "txtBadFileName", "save bad domains to FILE"), TCliFileRole::Writes),
           CliRadio("mode", "the inputs hold addresses or domains",
                    {{"emails", "rbVerifyEmails"}, {"domains", "rbVerifyDomains"}}),
           CliRadio("records", "a domain is good with MX records, or with A records",
                    {{"mx", "rbMXRecords"}, {"a", "rbARecords"}}),
           WithRange(CliNumber("threads", "N", "udThreads", "checking threads"), 1, 1000),
           WithRange(CliNumber("timeout", "S", "udTimeOut", "time-out in seconds"), 1, 300),
           CliTick("try-connect", "chkTryConnect", "try to connect to the mail server"),
           CliTick("smtp-greeting", "chkCheckSMTPGreeting",
                   "check the mail server's greeting (with --try-connect)"),
           CliTick("multi-column", "chkMultiColumnSupport", "lines are records with several fields"),
           // Only the CustomDNS entry of the additional options changes; the others keep their values.
           WithMemoEntries(
               CliLines("dns", "SERVER", "scDNS", "ask this DNS server instead of the system's (repeatable)"),
               {{"scOptions", "CustomDNS", "1"}})}};
}

// --param uses '=' as its item separator, so "q=test" becomes the caption q with the sub-item
// test. --extract-json and --extract-xml both append to lvExtractRules, tagged with the sub-item
// JSON or XML. --per-second and --per-minute accept whole numbers from 0 up to INT32_MAX, so 0,
// meaning no limit, is allowed.
TCliCommand CallApi() {
  // The body radio group. --raw checks rbBodyRaw and clears the rest, so giving raw text also
  // selects that body kind.
  const std::vector<std::string_view> bodies{"rbBodyNone", "rbBodyMultiPartForm", "rbBodyForm", "rbBodyRaw"};
  // --method selects items by position, from GET as 0 to DELETE as 4.
  return {"call-api",
          "Test API",
          "call an HTTP API once for every line of a list",
          InputEdits({"txtInputFileName"}, "FILE"),
          {CliOutput(), CliText("url", "URL", "txtHTTPURL", "the request URL (column tags allowed)"),
           CliCombo("method", "cmbHTTPMethod", "HTTP method", {"GET", "POST", "PUT", "PATCH", "DELETE"}),
           CliItems("param", "NAME=VALUE", "lvParams", "a request parameter (repeatable)", '='),
           CliItems("header", "HEADER", "lvHeaders", "a request header \"Name: value\" (repeatable)"),
           CliRadio("body", "request body kind",
                    {{"none", "rbBodyNone"},
                     {"multipart", "rbBodyMultiPartForm"},
                     {"form", "rbBodyForm"},
                     {"raw", "rbBodyRaw"}}),
           CliText("raw", "TEXT", "memRawText", "raw body text", CliRadioLines(bodies, "rbBodyRaw")),
           CliCombo("raw-type", "cmbRawType", "raw body type", {"text", "json", "html", "xml"}),
           WithRange(CliText("per-second", "N", "txtRequestsPerSecond",
                             "at most N requests a second (0: no limit)"),
                     0),
           WithRange(CliText("per-minute", "N", "txtRequestsPerMinute",
                             "at most N requests a minute (0: no limit)"),
                     0),
           CliTick("http-log", "chkOutHTTPLog", "write the HTTP log columns"),
           CliText("columns", "LIST", "txtOutColumns", "source columns to write",
                   {{"chkOutColumns", "Checked", "True"}}),
           CliTaggedItems("extract-json", "PATH", "lvExtractRules", "JSON",
                          "write this field of a JSON response as a column, e.g. data.items[0] (repeatable)"),
           CliTaggedItems("extract-xml", "XPATH", "lvExtractRules", "XML",
                          "write what this XPath selects in an XML response as a column (repeatable)"),
           WithRole(CliPath("response-dir", "txtOutputDir", "save every response body in this folder",
                            {{"chkOutputDir", "Checked", "True"}}),
                    TCliFileRole::WritesInDir),
           CliText("connect-timeout", "S", "txtConnectTimeout", "connect time-out in seconds"),
           CliText("idle-timeout", "S", "txtIdleTimeout", "idle time-out in seconds"),
           CliTick("insecure", "chkNoVerifyTLS", "do not verify TLS certificates"),
           WithRole(CliPath("ca-file", "txtCAFile", "trust the certificates in FILE"), TCliFileRole::Reads)}};
}

// Each positional argument becomes one line of memSystemActions. Inputs are written out here
// because both helpers set Paths to true, and commands must not be made absolute like file names.
TCliCommand SystemActions() {
  // The only option converts command output from the OEM code page.
  return {"system",
          "System Actions",
          "run operating-system commands, one argument per command",
          {TCliInputKind::MemoLines, {"memSystemActions"}, "COMMAND...", false},
          {CliTick("oem-to-ansi", "chkOemToAnsi", "convert command output from the OEM code page")}};
}

}  // namespace

// The table is built once, on the first call, as a function-local static. The returned reference
// stays valid for the rest of the program. filter and keep both name the Filter Addresses page,
// with filter listed first. The two count commands name different pages.
const std::vector<TCliCommand>& CliCommands() {
  // The list order is the order in which callers see the commands.
  static const std::vector<TCliCommand> commands{
      ExtractClean(),
      ExtractDomains(),
      ExtractIps(),
      Merge(),
      Remove(),
      FilterOrKeep("filter", "rbFilterAddresses", "remove the lines that match domains, endings or patterns"),
      FilterOrKeep("keep", "rbKeepAddresses", "keep only the lines that match domains, endings or patterns"),
      Sample(),
      Separate(),
      Seed(),
      Count("count", "Count Addresses", "count lines or addresses per domain; CSV results", false),
      Count("count-into-file", "New Count Addresses", "count addresses per domain into a file", true),
      Split(),
      JoinLists(),
      Build(),
      Randomize(),
      Sort(),
      Misc(),
      VerifyDomains(),
      VerifyEmails(),
      AppendData(),
      Correlated(),
      CallApi(),
      SystemActions(),
  };
  // Returns a reference to the shared table; callers get no copy.
  return commands;
}

}  // namespace brenvik
