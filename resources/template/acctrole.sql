INSERT INTO `act_acctrole` (`code`, `description`) VALUES ('BankChargesAcct', 'Bank Charges Account');
INSERT INTO `act_acctrole` (`code`, `description`) VALUES ('CheckingAcct', 'Checking Account');
INSERT INTO `act_acctrole` (`code`, `description`) VALUES ('ExchangeGainLossAcct', 'Exchange Gain/Loss Account');
INSERT INTO `act_acctrole` (`code`, `description`) VALUES ('PandLAcct', 'Retained Earnings Account');
INSERT INTO `act_acctrole` (`code`, `description`) VALUES ('TaxPayableAcct', 'Tax Payable Account');
