#pragma once

void RegisterPaymentsForms();
